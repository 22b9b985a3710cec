// The Linux build's part of the template matcher: OpenCV's correlation from a module
// loaded on the first search that needs it, and the heap tuning of the searches.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "PlatformCorrelation.h"
#include "desktop/TemplateMatcher.h"

namespace desktop {
namespace {

// glibc's ceiling for serving a request from the heap rather than from a fresh mapping:
// a band's float copy stays below it.
constexpr std::size_t kHeapRequestLimit = std::size_t{32} << 20;
// Heap set aside for huge pages.
constexpr std::size_t kHugeBlock = std::size_t{16} << 20;
constexpr int kHugeBlocks = 8;

// Grows the heap by blocks below the mapping threshold, asks for transparent huge pages
// over them and frees them again. The heap keeps them (nothing is trimmed), and the
// first touch of a 2 MiB huge page costs far less than that of 512 small pages, which
// is what makes the first search of a fresh process fast.
void ReserveHugePageHeap() {
  std::array<void*, kHugeBlocks> blocks{};
  for (void*& block : blocks) block = std::malloc(kHugeBlock);
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto advise = [](std::uintptr_t from, std::uintptr_t to) {
    const std::uintptr_t start = (from + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = to & ~(kHuge - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  };
  // Blocks cut one after the other from the top of the heap lie back to back: advising
  // them as one range also covers the seams between them.
  bool adjacent = blocks[0] != nullptr;
  for (std::size_t i = 1; i < blocks.size() && adjacent; ++i) {
    const auto gap = reinterpret_cast<std::uintptr_t>(blocks[i]) - reinterpret_cast<std::uintptr_t>(blocks[i - 1]);
    adjacent = blocks[i] != nullptr && gap >= kHugeBlock && gap < kHugeBlock + 4096;
  }
  if (adjacent) {
    advise(reinterpret_cast<std::uintptr_t>(blocks.front()),
           reinterpret_cast<std::uintptr_t>(blocks.back()) + kHugeBlock);
  } else {
    for (void* block : blocks)
      if (block) advise(reinterpret_cast<std::uintptr_t>(block), reinterpret_cast<std::uintptr_t>(block) + kHugeBlock);
  }
  for (void* block : blocks) std::free(block);
}

// The module with OpenCV's correlation, next to the program; loaded once, kept for the
// life of the process. Null when it cannot be loaded (said once on standard error).
match::CorrelationProvider* LoadCorrelation() {
  static match::CorrelationProvider* const provider = []() -> match::CorrelationProvider* {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
    path = path.substr(0, path.rfind('/') + 1) + TOVAMO_CORRELATION_MODULE;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Create = match::CorrelationProvider* (*)();
    const auto create = module ? reinterpret_cast<Create>(dlsym(module, "TovamoCreateCorrelation")) : nullptr;
    if (!create) {
      const char* why = dlerror();
      std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), why ? why : "no entry");
      return nullptr;
    }
    return create();
  }();
  return provider;
}

// Stands for the module's correlation until the first search that needs it.
class LazyCorrelation final : public match::CorrelationProvider {
 public:
  bool CrossCorrelate(const match::ImageView& picture, const match::ImageView& templ, float* out,
                      std::size_t outStride) override {
    match::CorrelationProvider* provider = LoadCorrelation();
    return provider && provider->CrossCorrelate(picture, templ, out, outStride);
  }
  match::CorrelationError ErrorBound() const override {
    const match::CorrelationProvider* provider = LoadCorrelation();
    return provider ? provider->ErrorBound() : match::CorrelationError{};
  }
};

}  // namespace

void TuneProcessForSearches() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapRequestLimit));
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // One heap for all threads: memory that one band thread freed is warm for the next.
    mallopt(M_ARENA_MAX, 1);
    ReserveHugePageHeap();
  });
}

std::unique_ptr<match::CorrelationProvider> MakePlatformCorrelation() { return std::make_unique<LazyCorrelation>(); }

}  // namespace desktop
