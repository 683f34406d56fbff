#pragma once
// Scripts of a report, in JavaScript run by QJSEngine.
//
// The template's script defines functions; the onBeforePrint properties of the
// report, its pages, bands and objects name the function to call, which gets
// the object (or band) as its argument:
//
//     function grafikBeforePrint(sender) {
//         var v = value('<Sorgu."Yuzde">');
//         sender.width = v > 0 ? v : 0;
//     }
//
// Every object and band is also a global under its own name (when the name is
// a valid identifier), with the properties name, text, left, top, width,
// height, visible, color (fill), textColor and, for bands, height and visible.
// Changes to text, left, top, width and height last while the object prints;
// visible and colours stay until changed again.
//
// Global functions: value(expression) evaluates a report expression such as
// '<Sorgu."Cevap">' or 'Line#'; field(dataset, field); get(name) and
// set(name, value) read and write report variables (names without regard to
// case); findObject(name) gives an object or null.

#include "platform/report/report_template.h"

#include <QJSEngine>
#include <QObject>

namespace report {

class ScriptEnvironment {
public:
    virtual ~ScriptEnvironment();
    virtual bool evaluate(const QString& expression, QVariant* value, QString* error) = 0;
    virtual QVariant variable(const QString& name) = 0;
    virtual void setVariable(const QString& name, const QVariant& value) = 0;
    virtual ReportObject* findObject(const QString& name) = 0;
    virtual Band* findBand(const QString& name) = 0;
};

class ScriptObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(double left READ left WRITE setLeft)
    Q_PROPERTY(double top READ top WRITE setTop)
    Q_PROPERTY(double width READ width WRITE setWidth)
    Q_PROPERTY(double height READ height WRITE setHeight)
    Q_PROPERTY(bool visible READ visible WRITE setVisible)
    Q_PROPERTY(QString color READ color WRITE setColor)
    Q_PROPERTY(QString textColor READ textColor WRITE setTextColor)
public:
    ScriptObject(ScriptEnvironment& env, const QString& name, QObject* parent);
    QString name() const { return m_name; }
    QString text() const;
    void setText(const QString& v);
    double left() const;
    void setLeft(double v);
    double top() const;
    void setTop(double v);
    double width() const;
    void setWidth(double v);
    double height() const;
    void setHeight(double v);
    bool visible() const;
    void setVisible(bool v);
    QString color() const;
    void setColor(const QString& v);
    QString textColor() const;
    void setTextColor(const QString& v);

private:
    ReportObject* object() const;
    ScriptEnvironment& m_env;
    QString m_name;
};

class ScriptBand : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(double height READ height WRITE setHeight)
    Q_PROPERTY(bool visible READ visible WRITE setVisible)
public:
    ScriptBand(ScriptEnvironment& env, const QString& name, QObject* parent);
    QString name() const { return m_name; }
    double height() const;
    void setHeight(double v);
    bool visible() const;
    void setVisible(bool v);

private:
    Band* band() const;
    ScriptEnvironment& m_env;
    QString m_name;
};

// The functions a script calls, behind the global helpers.
class ScriptReport : public QObject {
    Q_OBJECT
public:
    ScriptReport(ScriptEnvironment& env, QJSEngine& engine, QObject* parent);
    Q_INVOKABLE QJSValue value(const QString& expression);
    Q_INVOKABLE QJSValue field(const QString& dataset, const QString& field);
    Q_INVOKABLE QJSValue get(const QString& name);
    Q_INVOKABLE void set(const QString& name, const QJSValue& value);
    Q_INVOKABLE QJSValue findObject(const QString& name);

private:
    ScriptEnvironment& m_env;
    QJSEngine& m_engine;
};

class ScriptHost {
public:
    explicit ScriptHost(ScriptEnvironment& env);
    ~ScriptHost();

    // Loads the script and makes the template's objects and bands reachable
    // by name. A syntax or run error gives false and a Turkish message.
    bool load(const QString& script, const ReportTemplate& content, QString* error);
    bool callObject(const QString& function, const QString& objectName, QString* error);
    bool callBand(const QString& function, const QString& bandName, QString* error);
    bool callPage(const QString& function, int pageNumber, QString* error);

private:
    bool call(const QString& function, const QJSValue& argument, QString* error);

    ScriptEnvironment& m_env;
    QJSEngine m_engine;
    QObject m_owner;
    QHash<QString, QJSValue> m_objects; // lower-case name -> wrapper
    QHash<QString, QJSValue> m_bands;
};

} // namespace report
