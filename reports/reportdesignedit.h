#pragma once

#include <QLineEdit>

// The design-name control of a report window: shows the name of the report
// design in use and carries a "..." button that opens the design list. Its
// tag tells whether the design of the current report kind is chosen (1) or
// must be selected afresh by the next report button (0); it starts at 0.
class ReportDesignEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ReportDesignEdit(QWidget* parent = nullptr);

    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

signals:
    void buttonClicked();

private:
    int m_tag = 0;
};
