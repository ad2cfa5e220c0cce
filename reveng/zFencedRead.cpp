/*
 * Runs a file reader in a forked child process, so that a crash, an endless loop or runaway memory
 * use ends the child and not the program. The child sends one tagged reply through a pipe; the
 * parent collects it while watching time and memory, kills the child if a limit is passed, reaps
 * it, and returns the bytes or throws an ECRVError. SetFencedReadInProcess switches to a direct
 * call without the child.
 */
#include "reveng/zFencedRead.h"

#include "foundation/zErrors.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro, Clang answers through __has_feature. That test is nested because a compiler
// without __has_feature could not parse the call.
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// The child's first byte says what follows.
constexpr char ResultTag = 'R';
// Followed by the message in UTF-8; the tag alone stands for an exception of unknown type.
constexpr char ErrorTag = 'E';

// A size of /proc/<Process>/status in bytes ("VmSize", "VmRSS"); -1 when unknown.
qint64 ProcessSize(const QString& Process, const QByteArray& Key)
{
    QFile status(u"/proc/%1/status"_s.arg(Process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   2048 kB" is cut after the colon, trimmed and split, and 2048 * 1024
    // gives 2097152 bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(Key + ':'))
            return line.mid(Key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void WriteAll(int Fd, const QByteArray& Data)
{
    const char* at = Data.constData();
    qint64 left = Data.size();
    while (left > 0) {
        // A pipe may take only part of the data, hence the loop. Once it is full the write blocks
        // until the parent reads, which is why the parent drains the pipe before it waits for the
        // child.
        const ssize_t written = ::write(Fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        at += written;
        left -= written;
    }
}

QByteArray Reply(const std::function<QByteArray()>& Read)
{
    // No exception may get out: in the child it would unwind into the copied stack of the parent's
    // callers.
    try {
        return ResultTag + Read();
    } catch (const ECRVError& error) {
        return ErrorTag + error.Message().toUtf8();
    } catch (const std::bad_alloc&) {
        // Result compares with this exact text, so both must change together.
        return ErrorTag + QByteArray("out of memory");
    } catch (...) {
        return QByteArray(1, ErrorTag);
    }
}

[[noreturn]] void RunChild(int Fd, pid_t Parent, const std::function<QByteArray()>& Read, qint64 AddressSpace,
                           int Milliseconds)
{
    // A reader left alone, by a parent that ended or was killed, ends too; and one that spins
    // ends by its processor time even when nobody watches it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before prctl took effect, and then no signal would come; a changed
    // parent id reveals that.
    if (::getppid() != Parent)
        ::_exit(1);
    // Rounded down plus two, so 1500 ms gives 3 seconds: more than the parent's limit, whose
    // clearer timeout message should come first.
    const rlim_t seconds = rlim_t(Milliseconds / 1000 + 2);
    const rlimit processorTime{seconds, seconds};
    setrlimit(RLIMIT_CPU, &processorTime);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The sanitizers reserve far more address space than any limit would allow.
    if (!AddressSanitizer && AddressSpace > 0) {
        const rlimit space{rlim_t(AddressSpace), rlim_t(AddressSpace)};
        setrlimit(RLIMIT_AS, &space);
    }
    // The child leaves by _exit, so the exit handlers and buffered output copied from the parent
    // are not run or written a second time.
    WriteAll(Fd, Reply(Read));
    ::close(Fd);
    ::_exit(0);
}

// The result of a reply, or the ECRVError it carries.
QByteArray Result(const QString& FileName, const QString& Cannot, const QString& TooMuchMemory,
                  const QByteArray& Reply)
{
    // Even an empty result arrives as "R", so no bytes at all means that the child ended before
    // replying.
    if (Reply.isEmpty())
        throw ECRVError(Cannot + u"the reader failed on it; the file may be damaged."_s);
    if (Reply.front() == ErrorTag) {
        const QString message = QString::fromUtf8(Reply.mid(1));
        if (message.isEmpty())
            throw ECRVError(Cannot + u"the reader failed on it; the file may be damaged."_s);
        if (message == u"out of memory"_s)
            throw ECRVError(TooMuchMemory);
        // A message that already names the file is not given the prefix with the name again.
        throw ECRVError(message.contains(FileName) ? message : Cannot + message);
    }
    return Reply.mid(1);
}

bool g_InProcess = false;

} // namespace

void SetFencedReadInProcess(bool InProcess)
{
    g_InProcess = InProcess;
}

// Read normally runs in a copy of the process, so only the bytes it returns reach the caller;
// changes it makes to variables are lost.
QByteArray FencedRead(const QString& FileName, const std::function<QByteArray()>& Read,
                      const TFencedReadLimits& Limits)
{
    const QString cannot = u"File \"%1\" cannot be read: "_s.arg(FileName);
    const QString tooMuchMemory =
        cannot + u"reading it needs more memory than a file of its kind takes; the file may be damaged."_s;
    // Uses the same Reply and Result, so exceptions read alike in both modes, but no limits apply
    // and a crash takes the program down.
    if (g_InProcess)
        return Result(FileName, cannot, tooMuchMemory, Reply(Read));
    const qint64 inUse = ProcessSize(u"self"_s, "VmSize");
    // The child's resident memory is watched as well: the address-space limit is not set under
    // the sanitizers.
    const qint64 residentLimit = ProcessSize(u"self"_s, "VmRSS") + Limits.Bytes;
    int fds[2];
    if (::pipe(fds) != 0)
        throw ECRVError(cannot + QString::fromLocal8Bit(std::strerror(errno)) + u'.');
    // Taken before the fork, for the child to compare with its getppid.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw ECRVError(cannot + QString::fromLocal8Bit(std::strerror(errno)) + u'.');
    }
    if (child == 0) {
        ::close(fds[0]);
        // The child inherits the parent's mappings, so its limit is the size already in use plus
        // the allowance; -1 sets no limit.
        RunChild(fds[1], parent, Read, inUse < 0 ? -1 : inUse + Limits.Bytes, Limits.Milliseconds);
    }
    ::close(fds[1]);

    // The parent's own write end is closed by now; otherwise the read below would never see the
    // end of the data.
    QByteArray reply;
    bool timedOut = false, tooLarge = false;
    QElapsedTimer clock;
    clock.start();
    const QString childId = QString::number(child);
    for (;;) {
        const qint64 left = Limits.Milliseconds - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // If the parent's resident size was unknown (-1), residentLimit is one less than
        // Limits.Bytes and this check is off.
        if (residentLimit > Limits.Bytes && ProcessSize(childId, "VmRSS") > residentLimit) {
            tooLarge = true;
            break;
        }
        pollfd wait{fds[0], POLLIN, 0};
        // Waits at most 20 ms, so that memory and time are checked even while the child sends
        // nothing; with 7 ms left it waits 7.
        const int ready = ::poll(&wait, 1, int(std::min<qint64>(left, 20)));
        if (ready <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        reply.append(buffer, got);
    }
    ::close(fds[0]);
    if (timedOut || tooLarge)
        ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child in every case, so no zombie process remains; an interrupted wait is
    // repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    // The parent's own reasons are tested first, because its SIGKILL would also satisfy
    // WIFSIGNALED and hide them.
    if (timedOut)
        throw ECRVError(cannot + u"reading it did not end within %1 seconds; the file may be damaged."_s.arg(
                                     Limits.Milliseconds / 1000.0));
    if (tooLarge)
        throw ECRVError(tooMuchMemory);
    // A child killed by a signal may have sent part of its reply, so whatever arrived is
    // discarded.
    if (WIFSIGNALED(status))
        throw ECRVError(cannot + u"the reader failed on it; the file may be damaged."_s);
    return Result(FileName, cannot, tooMuchMemory, reply);
}
