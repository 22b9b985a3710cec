// A dialog template as a program's resources hold it (DLGTEMPLATEEX), read back from
// the built program so that tests compare what ships with the dialog tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace winui::test {

struct ResourceControl {
  int id = 0;
  std::u16string className;  // "Button", "Edit", "Static", "ComboBox" or a registered name
  std::u16string text;       // empty for an ordinal
  int textOrdinal = -1;      // the icon's resource number of an icon control
  int x = 0, y = 0, width = 0, height = 0;
  std::uint32_t style = 0;
};

struct ResourceDialog {
  std::u16string caption;
  int width = 0, height = 0;
  std::uint32_t style = 0, exStyle = 0;
  int pointSize = 0;
  int charset = 0;
  std::u16string fontFace;
  std::vector<ResourceControl> controls;
};

// Dialog template id of the program (a path as the build gives it); nothing when the
// program or the template cannot be read, or the template is not extended.
std::optional<ResourceDialog> LoadDialogResource(const std::string& program, int id);
// String resource id of the program; nothing when it does not exist.
std::optional<std::u16string> LoadStringResource(const std::string& program, int id);

}  // namespace winui::test
