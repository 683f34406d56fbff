#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers the message boxes a window shows while a test drives it: keeps
// their texts and presses the button given for the next boxes (Yes, No, Ok),
// or closes a box without choosing when told to.
class MessageAnswerer : public QObject
{
public:
    enum class Answer { Default, Yes, No, Close };

    MessageAnswerer()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &MessageAnswerer::poll);
        m_timer.start();
    }

    Answer answer = Answer::Default;
    QStringList texts;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        switch (answer) {
        case Answer::Yes:
            box->button(QMessageBox::Yes)->click();
            break;
        case Answer::No:
            box->button(QMessageBox::No)->click();
            break;
        case Answer::Close:
            box->reject();
            break;
        case Answer::Default:
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->accept();
            break;
        }
    }

    QTimer m_timer;
};
