#include "TovamoIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// A rounded tile with a "play" triangle (running scripts) and a pointer arrow (the
// mouse the scripts drive), drawn on a 32-unit grid and scaled to each size.
QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);

  QLinearGradient tile(0, 0, 0, 32);
  tile.setColorAt(0.0, QColor(0x2a, 0x8c, 0xb0));
  tile.setColorAt(1.0, QColor(0x14, 0x4f, 0x6e));
  painter.setPen(QPen(QColor(0x0c, 0x33, 0x48), 1.0));
  painter.setBrush(tile);
  painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);

  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawPolygon(QPolygonF({QPointF(8, 7), QPointF(8, 23), QPointF(21, 15)}));

  QPainterPath arrow;
  arrow.moveTo(18, 16);
  arrow.lineTo(18, 29);
  arrow.lineTo(21, 26);
  arrow.lineTo(23.5, 30.5);
  arrow.lineTo(25.5, 29.5);
  arrow.lineTo(23, 25);
  arrow.lineTo(27, 25);
  arrow.closeSubpath();
  painter.setPen(QPen(QColor(0x3a, 0x2a, 0x00), 1.0));
  painter.setBrush(QColor(0xff, 0xc8, 0x2e));
  painter.drawPath(arrow);
  return pixmap;
}

}  // namespace

QIcon TovamoIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64}) icon.addPixmap(DrawIcon(size));
  return icon;
}
