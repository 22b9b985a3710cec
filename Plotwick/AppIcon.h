// The program's icon, drawn at start: no image files to ship.
#pragma once

#include <QIcon>

namespace plotwick {

QIcon AppIcon();

}  // namespace plotwick
