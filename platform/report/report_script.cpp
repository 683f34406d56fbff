/*
 * Bridges report scripts in JavaScript (QJSEngine) to the report being prepared. ScriptHost::load
 * installs a ScriptReport as the global Report, plus global shorthand functions for its methods.
 * It also makes a ScriptBand or ScriptObject wrapper for each band and object in the template, and
 * then runs the script. The wrappers hold only a name and look the live item up through the
 * ScriptEnvironment on every access, so a missing item reads as empty, zero or false, and writes
 * to it are dropped. The call methods run a script function by name, passing a band or object
 * wrapper, null, or a page number.
 */
#include "platform/report/report_script.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace report {

namespace {
// Messages are translated under the "report" context.
QString tr(const char* text) { return QCoreApplication::translate("report", text); }

// Invalid and null variants both reach scripts as JavaScript null.
QJSValue toJs(QJSEngine& engine, const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QJSValue(QJSValue::NullValue);
    return engine.toScriptValue(v);
}

// ASCII-only, so names with spaces or Turkish letters get no global; load still puts them in its
// lookup maps.
bool isIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}
} // namespace

ScriptEnvironment::~ScriptEnvironment() = default;

// ---------------------------------------------------------------- objects

ScriptObject::ScriptObject(ScriptEnvironment& env, const QString& name, QObject* parent)
    : QObject(parent), m_env(env), m_name(name) {}

// The lookup runs on every property access, so the wrapper reflects whatever object currently has
// this name.
ReportObject* ScriptObject::object() const { return m_env.findObject(m_name); }

QString ScriptObject::text() const {
    auto* o = object();
    return o ? o->text : QString();
}
void ScriptObject::setText(const QString& v) {
    if (auto* o = object())
        o->text = v;
}
double ScriptObject::left() const {
    auto* o = object();
    return o ? o->geometry.left() : 0;
}
// moveLeft and moveTop shift the rectangle and keep its size, while setWidth and setHeight keep
// its top-left corner.
void ScriptObject::setLeft(double v) {
    if (auto* o = object())
        o->geometry.moveLeft(v);
}
double ScriptObject::top() const {
    auto* o = object();
    return o ? o->geometry.top() : 0;
}
void ScriptObject::setTop(double v) {
    if (auto* o = object())
        o->geometry.moveTop(v);
}
double ScriptObject::width() const {
    auto* o = object();
    return o ? o->geometry.width() : 0;
}
void ScriptObject::setWidth(double v) {
    if (auto* o = object())
        o->geometry.setWidth(v);
}
double ScriptObject::height() const {
    auto* o = object();
    return o ? o->geometry.height() : 0;
}
void ScriptObject::setHeight(double v) {
    if (auto* o = object())
        o->geometry.setHeight(v);
}
bool ScriptObject::visible() const {
    auto* o = object();
    return o && o->visible;
}
void ScriptObject::setVisible(bool v) {
    if (auto* o = object())
        o->visible = v;
}
// An invalid fill colour reads as an empty string.
QString ScriptObject::color() const {
    auto* o = object();
    return o && o->fillColor.isValid() ? o->fillColor.name() : QString();
}
void ScriptObject::setColor(const QString& v) {
    if (auto* o = object())
        o->fillColor = QColor::fromString(v);
}
QString ScriptObject::textColor() const {
    auto* o = object();
    return o ? o->textColor.name() : QString();
}
void ScriptObject::setTextColor(const QString& v) {
    if (auto* o = object())
        o->textColor = QColor::fromString(v);
}

ScriptBand::ScriptBand(ScriptEnvironment& env, const QString& name, QObject* parent)
    : QObject(parent), m_env(env), m_name(name) {}

Band* ScriptBand::band() const { return m_env.findBand(m_name); }
double ScriptBand::height() const {
    auto* b = band();
    return b ? b->height : 0;
}
void ScriptBand::setHeight(double v) {
    if (auto* b = band())
        b->height = v;
}
bool ScriptBand::visible() const {
    auto* b = band();
    return b && b->visible;
}
void ScriptBand::setVisible(bool v) {
    if (auto* b = band())
        b->visible = v;
}

ScriptReport::ScriptReport(ScriptEnvironment& env, QJSEngine& engine, QObject* parent)
    : QObject(parent), m_env(env), m_engine(engine) {}

// A failed report expression becomes a JavaScript exception carrying the error message, so the
// script can catch it. The empty value returned alongside it is not what the script sees.
QJSValue ScriptReport::value(const QString& expression) {
    QVariant v;
    QString error;
    if (!m_env.evaluate(expression, &v, &error)) {
        m_engine.throwError(error);
        return {};
    }
    return toJs(m_engine, v);
}

// Builds a field expression, for example ("Ogrenci", "Ad") becomes <Ogrenci."Ad">, and evaluates
// it like any other expression.
QJSValue ScriptReport::field(const QString& dataset, const QString& field) {
    return value(QStringLiteral("<%1.\"%2\">").arg(dataset, field));
}

QJSValue ScriptReport::get(const QString& name) { return toJs(m_engine, m_env.variable(name)); }

void ScriptReport::set(const QString& name, const QJSValue& value) { m_env.setVariable(name, value.toVariant()); }

// Each call makes a new wrapper that lives as long as the ScriptReport. C++ ownership keeps the
// JavaScript garbage collector from deleting it. The wrapper uses the object's own stored name
// rather than the argument as typed.
QJSValue ScriptReport::findObject(const QString& name) {
    auto* o = m_env.findObject(name);
    if (!o)
        return QJSValue(QJSValue::NullValue);
    auto* wrapper = new ScriptObject(m_env, o->name, this);
    QJSEngine::setObjectOwnership(wrapper, QJSEngine::CppOwnership);
    return m_engine.newQObject(wrapper);
}

// ---------------------------------------------------------------- host

ScriptHost::ScriptHost(ScriptEnvironment& env) : m_env(env) {}
ScriptHost::~ScriptHost() = default;

// All wrappers are parented to m_owner and marked CppOwnership, so they live as long as the host,
// not as long as script references. The shorthand functions let scripts write value(...) rather
// than Report.value(...).
bool ScriptHost::load(const QString& script, const ReportTemplate& content, QString* error) {
    auto* report = new ScriptReport(m_env, m_engine, &m_owner);
    QJSEngine::setObjectOwnership(report, QJSEngine::CppOwnership);
    QJSValue global = m_engine.globalObject();
    global.setProperty(QStringLiteral("Report"), m_engine.newQObject(report));
    m_engine.evaluate(QStringLiteral("function value(e) { return Report.value(e); }\n"
                                     "function field(d, f) { return Report.field(d, f); }\n"
                                     "function get(n) { return Report.get(n); }\n"
                                     "function set(n, v) { Report.set(n, v); }\n"
                                     "function findObject(n) { return Report.findObject(n); }\n"));
    // Wrappers are made before the script runs, so its top-level code can already refer to bands
    // and objects by name. The maps are keyed in lower case so that the call methods can match
    // names without regard to case.
    for (const Page& p : content.pages) {
        for (const Band& b : p.bands) {
            auto* band = new ScriptBand(m_env, b.name, &m_owner);
            QJSEngine::setObjectOwnership(band, QJSEngine::CppOwnership);
            const QJSValue bandValue = m_engine.newQObject(band);
            m_bands.insert(b.name.toLower(), bandValue);
            if (isIdentifier(b.name))
                global.setProperty(b.name, bandValue);
            for (const ReportObject& o : b.objects) {
                auto* object = new ScriptObject(m_env, o.name, &m_owner);
                QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
                const QJSValue objectValue = m_engine.newQObject(object);
                m_objects.insert(o.name.toLower(), objectValue);
                if (isIdentifier(o.name))
                    global.setProperty(o.name, objectValue);
            }
        }
    }
    // An empty script still leaves the Report global and all wrappers in place.
    if (script.trimmed().isEmpty())
        return true;
    // "rapor" names the script in the engine's errors; its lineNumber property goes into the
    // message.
    const QJSValue result = m_engine.evaluate(script, QStringLiteral("rapor"));
    if (result.isError()) {
        if (error)
            *error = tr("Rapor betiği hatalı (satır %1): %2")
                         .arg(result.property(QStringLiteral("lineNumber")).toInt())
                         .arg(result.toString());
        return false;
    }
    return true;
}

// A function the script does not define counts as an error, with a message naming it. The argument
// is passed as the function's single parameter.
bool ScriptHost::call(const QString& function, const QJSValue& argument, QString* error) {
    const QJSValue f = m_engine.globalObject().property(function);
    if (!f.isCallable()) {
        if (error)
            *error = tr("Rapor betiğinde '%1' işlevi yok").arg(function);
        return false;
    }
    const QJSValue result = f.call({argument});
    if (result.isError()) {
        if (error)
            *error = tr("Rapor betiği hatası, %1 (satır %2): %3")
                         .arg(function)
                         .arg(result.property(QStringLiteral("lineNumber")).toInt())
                         .arg(result.toString());
        return false;
    }
    return true;
}

// An object name with no wrapper passes null to the function rather than failing.
bool ScriptHost::callObject(const QString& function, const QString& objectName, QString* error) {
    return call(function, m_objects.value(objectName.toLower(), QJSValue(QJSValue::NullValue)), error);
}

bool ScriptHost::callBand(const QString& function, const QString& bandName, QString* error) {
    return call(function, m_bands.value(bandName.toLower(), QJSValue(QJSValue::NullValue)), error);
}

// The page number is passed as a plain JavaScript number.
bool ScriptHost::callPage(const QString& function, int pageNumber, QString* error) {
    return call(function, QJSValue(pageNumber), error);
}

} // namespace report
