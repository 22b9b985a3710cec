#include "DialogResource.h"

#include <windows.h>

#include <cstring>

#include "DriveWindows.h"

namespace winui::test {
namespace {

// The program's resources without running any of its code.
class ResourceModule {
 public:
  explicit ResourceModule(const std::string& program)
      : module_(LoadLibraryExW(WindowsPath(program).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ResourceModule() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;
  HMODULE Get() const { return module_; }

 private:
  HMODULE module_;
};

// Reads the fields of a template in order, each at its alignment.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Ok() const { return ok_; }
  template <typename T>
  T Take() {
    T value{};
    if (pos_ + sizeof(T) > size_) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }
  std::u16string String() {
    std::u16string text;
    for (char16_t c = Take<char16_t>(); ok_ && c != 0; c = Take<char16_t>()) text.push_back(c);
    return text;
  }
  // A name or an ordinal (0xFFFF followed by the number); -1 for a name.
  int StringOrOrdinal(std::u16string& text) {
    const std::size_t at = pos_;
    if (Take<std::uint16_t>() == 0xFFFF) return Take<std::uint16_t>();
    pos_ = at;
    text = String();
    return -1;
  }
  void Align(std::size_t to) { pos_ = (pos_ + to - 1) / to * to; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// The control classes a template names by number.
std::u16string PredefinedClass(int atom) {
  switch (atom) {
    case 0x80:
      return u"Button";
    case 0x81:
      return u"Edit";
    case 0x82:
      return u"Static";
    case 0x83:
      return u"ListBox";
    case 0x84:
      return u"ScrollBar";
    case 0x85:
      return u"ComboBox";
    default: {
      const std::string name = "#" + std::to_string(atom);
      return std::u16string(name.begin(), name.end());
    }
  }
}

}  // namespace

std::optional<ResourceDialog> LoadDialogResource(const std::string& program, int id) {
  const ResourceModule module(program);
  if (module.Get() == nullptr) return std::nullopt;
  HRSRC found = FindResourceW(module.Get(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(module.Get(), found);
  const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
  if (data == nullptr) return std::nullopt;
  Reader in(data, SizeofResource(module.Get(), found));

  ResourceDialog dialog;
  if (in.Take<std::uint16_t>() != 1 || in.Take<std::uint16_t>() != 0xFFFF) return std::nullopt;
  in.Take<std::uint32_t>();  // help id
  dialog.exStyle = in.Take<std::uint32_t>();
  dialog.style = in.Take<std::uint32_t>();
  const int count = in.Take<std::uint16_t>();
  in.Take<std::int16_t>();
  in.Take<std::int16_t>();
  dialog.width = in.Take<std::int16_t>();
  dialog.height = in.Take<std::int16_t>();
  std::u16string ignored;
  in.StringOrOrdinal(ignored);  // menu
  in.StringOrOrdinal(ignored);  // window class
  dialog.caption = in.String();
  if ((dialog.style & DS_SETFONT) != 0) {
    dialog.pointSize = in.Take<std::uint16_t>();
    in.Take<std::uint16_t>();  // weight
    in.Take<std::uint8_t>();   // italic
    dialog.charset = in.Take<std::uint8_t>();
    dialog.fontFace = in.String();
  }
  for (int i = 0; i < count && in.Ok(); ++i) {
    in.Align(4);
    ResourceControl control;
    in.Take<std::uint32_t>();  // help id
    in.Take<std::uint32_t>();  // extended style
    control.style = in.Take<std::uint32_t>();
    control.x = in.Take<std::int16_t>();
    control.y = in.Take<std::int16_t>();
    control.width = in.Take<std::int16_t>();
    control.height = in.Take<std::int16_t>();
    control.id = in.Take<std::int32_t>();
    const int atom = in.StringOrOrdinal(control.className);
    if (atom >= 0) control.className = PredefinedClass(atom);
    control.textOrdinal = in.StringOrOrdinal(control.text);
    const std::uint16_t extra = in.Take<std::uint16_t>();
    for (std::uint16_t b = 0; b < extra; ++b) in.Take<std::uint8_t>();
    dialog.controls.push_back(control);
  }
  if (!in.Ok()) return std::nullopt;
  return dialog;
}

std::optional<std::u16string> LoadStringResource(const std::string& program, int id) {
  const ResourceModule module(program);
  if (module.Get() == nullptr) return std::nullopt;
  const wchar_t* text = nullptr;
  const int length = LoadStringW(module.Get(), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0) return std::nullopt;
  return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length));
}

}  // namespace winui::test
