// Screen capture from the root window. Through MIT-SHM the server writes the pixels
// straight into a segment this process keeps mapped, which is far cheaper than a fresh
// XGetImage reply for every search; XGetImage remains for servers without it.
#include "X11Screen.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace desktop::x11 {
namespace {

// Collects X errors instead of letting Xlib's default handler end the process, for as
// long as it lives. The handler is process-wide, so the trap starts with a sync that
// keeps errors of earlier requests out of it; requests without a reply made inside its
// scope must be followed by SyncFailed before it ends.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    errors_ = 0;
    previous_ = XSetErrorHandler(&ErrorTrap::Handle);
  }
  ~ErrorTrap() { XSetErrorHandler(previous_); }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // True when an error arrived. Enough after a request with a reply: Xlib has handled
  // its error by the time the call returns.
  bool Failed() const { return errors_ != 0; }
  // The same after waiting for the server to answer everything sent so far.
  bool SyncFailed() {
    XSync(display_, False);
    return Failed();
  }

 private:
  static int Handle(Display*, XErrorEvent*) {
    ++errors_;
    return 0;
  }
  static inline int errors_ = 0;
  Display* display_;
  XErrorHandler previous_;
};

struct ImageDestroyer {
  void operator()(XImage* image) const {
    if (image) XDestroyImage(image);
  }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

// A shared-memory segment attached to both this process and the server. It is marked
// for removal as soon as both have attached, so it cannot outlive the process.
class ShmSegment {
 public:
  ShmSegment(Display* display, std::size_t bytes) : display_(display) {
    info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info_.shmid < 0) return;
    void* address = shmat(info_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(info_.shmid, IPC_RMID, nullptr);
      return;
    }
    info_.shmaddr = static_cast<char*>(address);
    info_.readOnly = False;
    // One call maps every page now, instead of a page fault per 4 KiB on the first read
    // (older kernels refuse the advice; the pages then fault in as usual).
    madvise(address, bytes, MADV_POPULATE_WRITE);
    ErrorTrap trap(display_);
    const bool attached = XShmAttach(display_, &info_) && !trap.SyncFailed();
    shmctl(info_.shmid, IPC_RMID, nullptr);
    if (!attached) {
      shmdt(info_.shmaddr);
      info_.shmaddr = nullptr;
      return;
    }
    size_ = bytes;
  }
  ~ShmSegment() {
    if (!info_.shmaddr) return;
    if (size_ > 0) {
      XShmDetach(display_, &info_);
      XSync(display_, False);
    }
    shmdt(info_.shmaddr);
  }
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  bool Usable() const { return size_ > 0; }
  std::size_t Size() const { return size_; }
  XShmSegmentInfo* Info() { return &info_; }

 private:
  Display* display_;
  XShmSegmentInfo info_{};
  std::size_t size_ = 0;
};

// Where each colour channel sits inside a pixel value of the screen's visual.
struct ChannelShift {
  unsigned long mask = 0;
  int shift = 0;  // right shift that brings the channel's top bit to bit 7
  explicit ChannelShift(unsigned long m) : mask(m) {
    if (!m) return;
    int top = 63;
    while (!(m >> top & 1UL)) --top;
    shift = top - 7;
  }
  std::uint8_t Of(unsigned long pixel) const {
    const unsigned long v = pixel & mask;
    return static_cast<std::uint8_t>(shift >= 0 ? v >> shift : v << -shift);
  }
};

// True when the image holds 32-bit little-endian pixels with blue, green and red in
// bytes 0, 1 and 2: the layout of practically every true-colour X server, which is
// copied without decoding each pixel.
bool IsPlainBgrx(const XImage& image) {
  return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
         image.green_mask == 0x00FF00 && image.blue_mask == 0x0000FF;
}

// The colours of a colormap's entries as BGR, for screens whose pixel values are
// colormap indices (PseudoColor and the other indexed visuals, such as depth 8).
using Palette = std::vector<std::array<std::uint8_t, 3>>;

// Copies the image into out at (dx, dy) as BGR. An indexed image is looked up in palette.
void ConvertToBgr(XImage& image, Image& out, int dx, int dy, const Palette* palette) {
  const int w = image.width;
  const int h = image.height;
  if (palette) {
    for (int y = 0; y < h; ++y) {
      std::uint8_t* dst = out.Row(dy + y) + static_cast<std::size_t>(dx) * 3;
      for (int x = 0; x < w; ++x) {
        const unsigned long pixel = XGetPixel(&image, x, y);
        if (pixel < palette->size())
          std::memcpy(dst + x * 3, (*palette)[pixel].data(), 3);
        else
          std::memset(dst + x * 3, 0, 3);
      }
    }
    return;
  }
  if (IsPlainBgrx(image)) {
    for (int y = 0; y < h; ++y) {
      const auto* src =
          reinterpret_cast<const std::uint8_t*>(image.data) + static_cast<std::size_t>(y) * image.bytes_per_line;
      std::uint8_t* dst = out.Row(dy + y) + static_cast<std::size_t>(dx) * 3;
      // Four-byte copies overlapping by one: the stray fourth byte is overwritten by the
      // next pixel. The last pixel of the row is copied byte by byte.
      int x = 0;
      for (; x + 1 < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 4);
      for (; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
    }
    return;
  }
  const ChannelShift red(image.red_mask), green(image.green_mask), blue(image.blue_mask);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* dst = out.Row(dy + y) + static_cast<std::size_t>(dx) * 3;
    for (int x = 0; x < w; ++x) {
      const unsigned long pixel = XGetPixel(&image, x, y);
      dst[x * 3] = blue.Of(pixel);
      dst[x * 3 + 1] = green.Of(pixel);
      dst[x * 3 + 2] = red.Of(pixel);
    }
  }
}

}  // namespace

struct X11Screen::Impl {
  Display* display;
  Window root;
  Visual* visual;
  int depth;
  int width;
  int height;
  bool shmOffered;
  bool indexed;                         // pixel values are colormap indices, not colour channels
  std::unique_ptr<ShmSegment> segment;  // kept between captures; grown when too small
  Palette palette;                      // read anew for every capture of an indexed screen

  explicit Impl(Display* d)
      : display(d),
        root(DefaultRootWindow(d)),
        visual(DefaultVisual(d, DefaultScreen(d))),
        depth(DefaultDepth(d, DefaultScreen(d))),
        width(DisplayWidth(d, DefaultScreen(d))),
        height(DisplayHeight(d, DefaultScreen(d))),
        shmOffered(XShmQueryExtension(d) == True),
        indexed(visual->c_class != TrueColor && visual->c_class != DirectColor) {}

  // The default colormap's entries as they are now: programs on an indexed screen
  // change them while they run.
  const Palette* ReadPalette() {
    if (!indexed) return nullptr;
    const int entries = std::clamp(visual->map_entries, 0, 1 << 16);
    std::vector<XColor> colors(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) colors[static_cast<std::size_t>(i)].pixel = static_cast<unsigned long>(i);
    ErrorTrap trap(display);
    XQueryColors(display, DefaultColormap(display, DefaultScreen(display)), colors.data(), entries);
    palette.assign(colors.size(), {0, 0, 0});
    if (trap.SyncFailed()) return &palette;
    for (std::size_t i = 0; i < colors.size(); ++i)
      palette[i] = {static_cast<std::uint8_t>(colors[i].blue >> 8), static_cast<std::uint8_t>(colors[i].green >> 8),
                    static_cast<std::uint8_t>(colors[i].red >> 8)};
    return &palette;
  }

  // Reads the on-screen rectangle through the segment; false when the segment cannot
  // be had or the server refuses, so that the caller falls back to XGetImage.
  bool ReadShm(int x, int y, int w, int h, Image& out, int dx, int dy) {
    XShmSegmentInfo info{};
    ImagePtr image(XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &info,
                                   static_cast<unsigned>(w), static_cast<unsigned>(h)));
    if (!image) return false;
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h);
    if (!segment || segment->Size() < bytes) {
      segment.reset();
      // Room for the whole screen at once, so that a later full-screen search never
      // has to replace the segment.
      const std::size_t screenRow =
          (static_cast<std::size_t>(width) * static_cast<std::size_t>(image->bits_per_pixel) + 31) / 32 * 4;
      const std::size_t screenBytes = screenRow * static_cast<std::size_t>(height);
      auto fresh = std::make_unique<ShmSegment>(display, std::max(bytes, screenBytes));
      if (!fresh->Usable()) {
        shmOffered = false;
        return false;
      }
      segment = std::move(fresh);
    }
    // The image was made before the segment was known to be large enough; point it there.
    image->obdata = reinterpret_cast<char*>(segment->Info());
    image->data = segment->Info()->shmaddr;
    ErrorTrap trap(display);
    if (!XShmGetImage(display, root, image.get(), x, y, AllPlanes) || trap.Failed()) return false;
    ConvertToBgr(*image, out, dx, dy, ReadPalette());
    return true;
  }

  bool ReadPlain(int x, int y, int w, int h, Image& out, int dx, int dy) {
    ErrorTrap trap(display);
    ImagePtr image(
        XGetImage(display, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap));
    if (!image || trap.Failed()) return false;
    ConvertToBgr(*image, out, dx, dy, ReadPalette());
    return true;
  }
};

X11Screen::X11Screen(Display* display) : impl_(new Impl(display)) {}

X11Screen::~X11Screen() { delete impl_; }

bool X11Screen::Capture(int left, int top, int width, int height, Image& out) {
  if (width <= 0 || height <= 0) return false;
  out.Resize(width, height);
  // The part of the rectangle that lies on the screen; X refuses to read anything else.
  const long long x0 = std::max<long long>(left, 0);
  const long long y0 = std::max<long long>(top, 0);
  const long long x1 = std::min<long long>(static_cast<long long>(left) + width, impl_->width);
  const long long y1 = std::min<long long>(static_cast<long long>(top) + height, impl_->height);
  const bool covers = x0 == left && y0 == top && x1 - x0 == width && y1 - y0 == height;
  if (!covers) std::fill(out.pixels.begin(), out.pixels.end(), std::uint8_t{0});
  if (x0 >= x1 || y0 >= y1) return true;

  const int x = static_cast<int>(x0);
  const int y = static_cast<int>(y0);
  const int w = static_cast<int>(x1 - x0);
  const int h = static_cast<int>(y1 - y0);
  const int dx = static_cast<int>(x0 - left);
  const int dy = static_cast<int>(y0 - top);
  if (impl_->shmOffered && impl_->ReadShm(x, y, w, h, out, dx, dy)) return true;
  if (impl_->ReadPlain(x, y, w, h, out, dx, dy)) return true;
  // Nothing could be read (the server refused): the picture stays black rather than
  // holding what an earlier capture left in the buffer.
  std::fill(out.pixels.begin(), out.pixels.end(), std::uint8_t{0});
  return true;
}

}  // namespace desktop::x11
