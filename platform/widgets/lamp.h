#pragma once

#include <QColor>
#include <QWidget>

// A round indicator lamp: the low colour while inactive, the high colour
// while active. It only shows a state; it has no behaviour of its own.
class Lamp : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit Lamp(QWidget* parent = nullptr);

    bool isActive() const;
    void setActive(bool active);

    QColor lowColor() const;
    void setLowColor(const QColor& color);
    QColor highColor() const;
    void setHighColor(const QColor& color);

    QSize sizeHint() const override;

signals:
    void activeChanged(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active = false;
    QColor m_low = QColor(150, 0, 0);
    QColor m_high = QColor(0, 210, 0);
};
