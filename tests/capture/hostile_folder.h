#pragma once

// Ways a reading folder fights back, made for the tests: a read-only folder,
// a small disk that fills up, a file that will not move. Some need root
// (a mount); where the tests run without it, the case is skipped and says
// why, and the cases that need no root still run.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

inline bool runsAsRoot() { return ::geteuid() == 0; }

inline bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A mount made for one test, undone with it.
class TestMount {
public:
    // A small memory disk of the given kilobytes at path (made when missing).
    static std::unique_ptr<TestMount> smallDisk(const QString& path, int kilobytes) {
        QDir().mkpath(path);
        if (!runsAsRoot() ||
            !runTool("mount", {"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(kilobytes), "tmpfs", path}))
            return nullptr;
        return std::unique_ptr<TestMount>(new TestMount(path));
    }
    // The path mounted on itself, read-only.
    static std::unique_ptr<TestMount> readOnly(const QString& path) {
        if (!runsAsRoot() || !runTool("mount", {"--bind", path, path}))
            return nullptr;
        auto mount = std::unique_ptr<TestMount>(new TestMount(path));
        if (!runTool("mount", {"-o", "remount,bind,ro", path}))
            return nullptr;
        return mount;
    }
    // The path mounted on itself: it cannot be renamed ("busy").
    static std::unique_ptr<TestMount> pinned(const QString& path) {
        if (!runsAsRoot() || !runTool("mount", {"--bind", path, path}))
            return nullptr;
        return std::unique_ptr<TestMount>(new TestMount(path));
    }
    ~TestMount() { runTool("umount", {"-l", m_path}); }

private:
    explicit TestMount(const QString& path) : m_path(path) {}
    QString m_path;
};

// A folder nothing can be written into: for root a read-only mount, for
// anyone else its write permission taken away. Put back when it ends.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path) {
        if (runsAsRoot()) {
            m_mount = TestMount::readOnly(path);
            m_ok = m_mount != nullptr;
        } else {
            m_ok = ::chmod(QFile::encodeName(path).constData(), 0555) == 0;
        }
    }
    ~ReadOnlyFolder() {
        m_mount.reset();
        if (!runsAsRoot())
            ::chmod(QFile::encodeName(m_path).constData(), 0755);
    }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    std::unique_ptr<TestMount> m_mount;
    bool m_ok = false;
};
