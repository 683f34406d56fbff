#pragma once

// Frames told apart by colour: each test picture is filled with the colour
// of a letter, and a frame read back is known by its nearest colour.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>

#include <algorithm>
#include <cstdlib>

// Colours stand for sheets: the frame's colour tells which file was read.
inline const QList<QPair<QColor, char>>& letters() {
    static const QList<QPair<QColor, char>> list = {
        {Qt::red, 'R'}, {Qt::green, 'G'}, {Qt::blue, 'B'}, {Qt::yellow, 'Y'}, {Qt::cyan, 'C'}};
    return list;
}

inline char letterOf(const QImage& frame) {
    if (frame.isNull())
        return '-';
    // JPEG shifts colours a little: the nearest one counts.
    const QColor seen(frame.pixel(2, 2));
    const auto distance = [&seen](const QColor& c) {
        return std::abs(c.red() - seen.red()) + std::abs(c.green() - seen.green()) + std::abs(c.blue() - seen.blue());
    };
    const auto nearest = std::min_element(letters().begin(), letters().end(), [&](const auto& a, const auto& b) {
        return distance(a.first) < distance(b.first);
    });
    return distance(nearest->first) < 60 ? nearest->second : '?';
}

inline QColor colourOf(char letter) {
    for (const auto& [colour, l] : letters())
        if (l == letter)
            return colour;
    return Qt::black;
}
