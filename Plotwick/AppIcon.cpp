#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace plotwick {
namespace {

// A sheet of steps with a pen drawing a line through them: a test case being plotted.
QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);

  painter.setPen(QPen(QColor(40, 60, 110), 1.5));
  painter.setBrush(QColor(250, 250, 240));
  painter.drawRoundedRect(QRectF(4.5, 2.5, 21, 27), 2, 2);

  painter.setPen(QPen(QColor(120, 140, 180), 1.5));
  for (int row = 0; row < 4; ++row) {
    const double y = 9.0 + row * 5.5;
    painter.drawLine(QPointF(8, y), QPointF(10, y));
    painter.drawLine(QPointF(12, y), QPointF(22, y));
  }

  QPainterPath plot;
  plot.moveTo(8, 25);
  plot.lineTo(14, 16);
  plot.lineTo(18, 20);
  plot.lineTo(27, 7);
  painter.setPen(QPen(QColor(220, 70, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(plot);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(220, 70, 40));
  painter.drawEllipse(QPointF(27, 7), 2.5, 2.5);
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace plotwick
