// What the view draws over the raster at any zoom, once for the 1:1 view
// (view_renderer.cpp, whole screen pixels) and the zoomed one
// (zoomed_view.cpp, fractional ones): the traced lines in red with their
// numbers, and the connections in aqua. A function `at` places a raster
// vertex on the view; it returns a QPoint at 1:1, so that the painter draws
// there exactly as with whole pixels, and a QPointF otherwise.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "document/connections.h"
#include "document/geometry.h"

namespace mz {

inline const QColor kLineColor(255, 0, 0);
inline const QColor kConnectionColor(0, 255, 255);
inline constexpr int kLabelPointSize = 10;

// Every line in index order: its number (with `numbers`), whose top-left
// corner sits on the line's second vertex (point() gives (0, 0) for a line
// that has none), then its polyline.
template <typename At>
void PaintLines(QPainter& painter, const Hmapa& theMap, bool numbers, At at) {
    painter.setPen(QPen(kLineColor, 0));
    painter.setBrush(Qt::NoBrush);
    QFont font = painter.font();
    font.setPointSize(kLabelPointSize);
    painter.setFont(font);
    const int ascent = QFontMetrics(font, painter.device()).ascent();
    for (std::int32_t n = 0; n < theMap.lineCount; ++n) {
        const Hcara& line = theMap.lines[static_cast<std::size_t>(n)];
        const auto labelAt = at(line.point(1));
        if (numbers) painter.drawText(QPointF(labelAt.x(), labelAt.y() + ascent), QString::number(n));
        auto from = at(line.point(0));
        for (std::int32_t i = 1; i < line.pointCount; ++i) {
            const auto to = at(line.point(i));
            painter.drawLine(from, to);
            from = to;
        }
    }
}

// Every connection once, from each linked record to its partner.
template <typename At>
void PaintConnections(QPainter& painter, const ConnectionTable& connections, At at) {
    painter.setPen(QPen(kConnectionColor, 0));
    for (std::int32_t k = 0; k < connections.connectionCount; ++k) {
        const ConnectionRecord& record = connections.records.at(static_cast<std::size_t>(k));
        if (record.partner < 0) continue;  // FreeEnd or EdgeEnd: nothing to join
        const ConnectionRecord& partner = connections.records.at(static_cast<std::size_t>(record.partner));
        painter.drawLine(at(record.endPoint), at(partner.endPoint));
    }
}

}  // namespace mz
