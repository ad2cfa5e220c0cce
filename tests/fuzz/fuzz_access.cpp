// The MS Access catalog reader. The table library may crash or hang on a damaged file, so the
// inputs are read in a child process that serves one input after another and is started again
// after a crash, a hang, too much memory or a number of inputs. A fork for every input would cost
// far more than the reading. The readers are forked by a small process made at the start, which
// also watches them: a fork of the fuzzer itself, large by then, would cost it a copy of every page
// it writes after. The reader's coverage counters are added to the fuzzer's after each input, so
// the fuzzer sees the reader (its in-process path, the decoding of its reply) as if it ran here.
#include "tests/fuzz/FuzzSupport.h"

#include "reveng/zAccessSchema.h"
#include "reveng/zFencedRead.h"

#include "foundation/zErrors.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <elf.h>
#include <link.h>
#include <poll.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The fence's limits: the time the program gives a reading and the memory it may add.
constexpr int ReadMilliseconds = 4000;
constexpr qint64 AddedBytes = 160LL * 1024 * 1024;
// A reader serves this many inputs, so what the library leaks stays bounded.
constexpr int InputsPerReader = 2000;

void ReadCatalog(const QString& File)
{
    try {
        const std::unique_ptr<TAccessSchemaSource> source = OpenAccessFile(File);
        for (const TSchemaRow& table : source->Tables()) {
            const QString name = table.value(QStringLiteral("TABLE_NAME")).toString();
            (void)source->Columns(name);
            (void)source->AutoIncrementColumns(name);
        }
        (void)source->Indexes();
        (void)source->ForeignKeys();
        (void)source->CheckConstraints();
    } catch (const ECRVError&) {
    }
}

struct TCounters
{
    uint8_t* Start = nullptr;
    size_t Count = 0;
};

// The inline 8-bit counters of the coverage instrumentation, found by their section in the
// program's file (a declaration of the section's bounds here would clash with the
// instrumentation's own); none without it.
TCounters FindCounters()
{
    QFile program(QStringLiteral("/proc/self/exe"));
    if (!program.open(QIODevice::ReadOnly))
        return {};
    const auto read = [&program](qint64 At, void* To, qint64 Size) {
        return program.seek(At) && program.read(static_cast<char*>(To), Size) == Size;
    };
    Elf64_Ehdr header;
    if (!read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return {};
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (sections.empty() || header.e_shstrndx >= sections.size() ||
        !read(qint64(header.e_shoff), sections.data(), qint64(sections.size() * sizeof(Elf64_Shdr))))
        return {};
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    std::vector<char> text(names.sh_size + 1, 0);
    if (!read(qint64(names.sh_offset), text.data(), qint64(names.sh_size)))
        return {};
    ElfW(Addr) bias = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* Info, size_t, void* Bias) {
            *static_cast<ElfW(Addr)*>(Bias) = Info->dlpi_addr;
            return 1; // the program itself comes first
        },
        &bias);
    for (const Elf64_Shdr& section : sections)
        if (section.sh_name < names.sh_size &&
            std::strcmp(text.data() + section.sh_name, "__sancov_cntrs") == 0)
            return {reinterpret_cast<uint8_t*>(bias + section.sh_addr), size_t(section.sh_size)};
    return {};
}

// Not instrumented: a loop over every counter would count itself and cost a callback a byte. Only
// clang instruments for coverage.
#if defined(__clang__)
#define TARVIK_NOT_INSTRUMENTED __attribute__((no_sanitize("coverage", "address")))
#else
#define TARVIK_NOT_INSTRUMENTED
#endif
TARVIK_NOT_INSTRUMENTED void AddCounters(uint8_t* To, const uint8_t* From, size_t Count)
{
    for (size_t i = 0; i < Count; ++i) {
        const unsigned sum = unsigned(To[i]) + From[i];
        To[i] = uint8_t(sum > 255 ? 255 : sum);
    }
}

qint64 ResidentBytes(pid_t Process)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(Process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

char ReadByte(int Fd)
{
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(Fd, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        return 0;
    }
}

bool WriteByte(int Fd, char Byte)
{
    for (;;) {
        const ssize_t written = ::write(Fd, &Byte, 1);
        if (written == 1)
            return true;
        if (written < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// A child process that answers each request of one byte with one byte.
class TChild
{
public:
    // Reaped false: the process ignores SIGCHLD, so the system reaps its children and a stop does
    // not wait for the end of one.
    explicit TChild(bool Reaped = true) : m_Reaped(Reaped) {}
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    ~TChild() { Stop(); }

    bool Running() const { return m_Pid > 0; }
    // The inputs answered since the start.
    int Served() const { return m_Served; }

    // Forks a child that runs Serve(Request, Reply) and ends with it, and with this process.
    bool Start(void (*Serve)(int Request, int Reply))
    {
        int request[2], reply[2];
        if (::pipe2(request, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(reply, O_CLOEXEC) != 0) {
            ::close(request[0]);
            ::close(request[1]);
            return false;
        }
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(request[1]);
            ::close(reply[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() == parent)
                Serve(request[0], reply[1]);
            ::_exit(0);
        }
        ::close(request[0]);
        ::close(reply[1]);
        if (child < 0) {
            ::close(request[1]);
            ::close(reply[0]);
            return false;
        }
        m_Pid = child;
        m_Request = request[1];
        m_Reply = reply[0];
        m_Served = 0;
        m_StartResident = ResidentBytes(child);
        return true;
    }

    // Sends a request and gives the answer, or 0 when the child ended, did not answer within
    // Milliseconds or grew by more than AddedResident (when that is above 0); it is stopped then.
    char Ask(int Milliseconds, qint64 AddedResident)
    {
        if (!WriteByte(m_Request, 'R')) {
            Stop();
            return 0;
        }
        for (int waited = 0;;) {
            pollfd wait{m_Reply, POLLIN, 0};
            const int ready = ::poll(&wait, 1, 20);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready > 0) {
                const char answer = ReadByte(m_Reply);
                if (answer == 0)
                    Stop();
                else
                    ++m_Served;
                return answer;
            }
            waited += 20;
            if (waited >= Milliseconds || (AddedResident > 0 && Grown(AddedResident))) {
                Stop();
                return 0;
            }
        }
    }

    bool Grown(qint64 AddedResident) const { return ResidentBytes(m_Pid) > m_StartResident + AddedResident; }

    void Stop()
    {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGKILL);
            while (m_Reaped && ::waitpid(m_Pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            ::close(m_Request);
            ::close(m_Reply);
        }
        m_Pid = -1;
        m_Request = m_Reply = -1;
    }

private:
    pid_t m_Pid = -1;
    int m_Request = -1, m_Reply = -1;
    int m_Served = 0;
    qint64 m_StartResident = 0;
    bool m_Reaped = true;
};

// Set before the first child: the counters, their copy shared with the readers, and the input.
TCounters g_Counters;
uint8_t* g_Shared = nullptr;
QString g_File;

// The reader's end of its answers, for the signal handler.
int g_ReaderReply = -1;

// A reader that the library crashed says so at once and ends: the end of a process of this size
// takes longer than most readings, and nothing waits for it.
void ReaderFailed()
{
    const char failed = 'F';
    (void)!::write(g_ReaderReply, &failed, 1);
    ::_exit(1);
}

// A reader: each request reads the input and leaves the counters of that reading in the copy.
void ServeReads(int Request, int Reply)
{
    g_ReaderReply = Reply;
    __sanitizer_set_death_callback(ReaderFailed);
    struct sigaction crashed = {};
    crashed.sa_handler = [](int) { ReaderFailed(); };
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::sigaction(signal, &crashed, nullptr);
    // The pages the first reading writes are copied now, while the fuzzer makes its next input.
    if (g_Shared)
        std::memset(g_Counters.Start, 0, g_Counters.Count);
    ReadCatalog(TarvikFuzz::ScratchFolder() + QStringLiteral("empty.mdb"));
    while (ReadByte(Request)) {
        if (g_Shared)
            std::memset(g_Counters.Start, 0, g_Counters.Count);
        ReadCatalog(g_File);
        if (g_Shared)
            std::memcpy(g_Shared, g_Counters.Start, g_Counters.Count);
        if (!WriteByte(Reply, 'R'))
            return;
    }
}

// The process that forks the readers: each request goes to the current reader, started anew when
// there is none; the answer is 'R' when the reader read the input, 'F' when it did not.
void ServeReaders(int Request, int Reply)
{
    // A crash of the library ends its reader alone: the fuzzer's handlers would report the input
    // the fuzzer was running when this process was made.
    __sanitizer_set_death_callback(nullptr);
    for (const int signal :
         {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGINT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ})
        std::signal(signal, SIG_DFL);
    std::signal(SIGCHLD, SIG_IGN);
    SetFencedReadInProcess(true);
    TChild reader(false);
    reader.Start(ServeReads);
    while (ReadByte(Request)) {
        char answer = 0;
        if (reader.Running() || reader.Start(ServeReads))
            answer = reader.Ask(ReadMilliseconds, AddedBytes);
        if (answer != 'R' ||
            (reader.Served() >= InputsPerReader || (reader.Served() % 64 == 0 && reader.Grown(AddedBytes))))
            reader.Stop();
        if (!WriteByte(Reply, answer == 'R' ? 'R' : 'F'))
            return;
        // The next reader is made while the fuzzer makes its next input.
        if (!reader.Running())
            reader.Start(ServeReads);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    static TChild* const readers = [] {
        // The library is loaded here, before any child: loading it in the child of a process with
        // threads can hang. An empty file is refused before the library reads anything.
        SetFencedReadInProcess(true);
        ReadCatalog(TarvikFuzz::WriteScratchFile(QStringLiteral("empty.mdb"), nullptr, 0));
        // A child that ended between inputs is found by the request that fails, not by a signal.
        std::signal(SIGPIPE, SIG_IGN);
        g_File = TarvikFuzz::ScratchFolder() + QStringLiteral("t.mdb");
        g_Counters = FindCounters();
        if (g_Counters.Count > 0) {
            void* shared =
                ::mmap(nullptr, g_Counters.Count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
            g_Shared = shared == MAP_FAILED ? nullptr : static_cast<uint8_t*>(shared);
        }
        return new TChild();
    }();
    TarvikFuzz::WriteScratchFile(QStringLiteral("t.mdb"), Data, Size);
    // The readers' process stops a reading after its time; it is given a little more.
    if ((readers->Running() || readers->Start(ServeReaders)) &&
        readers->Ask(ReadMilliseconds + 1000, 0) == 'R' && g_Shared)
        AddCounters(g_Counters.Start, g_Shared, g_Counters.Count);
    return 0;
}
