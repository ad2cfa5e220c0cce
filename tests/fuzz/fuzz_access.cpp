// The MS Access catalog reader. The table library may crash or hang on a damaged file, so the
// inputs are read in a child process that serves one input after another and is started again
// after a crash, a hang, too much memory or a number of inputs. A fork for every input would cost
// far more than the reading. The child's coverage counters are added to this process's after each
// input, so the fuzzer sees the reader (its in-process path, the decoding of its reply) as if it
// ran here.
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
// A child serves this many inputs, so what the library leaks stays bounded.
constexpr int InputsPerChild = 2000;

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

bool ReadByte(int Fd)
{
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(Fd, &byte, 1);
        if (got == 1)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

bool WriteByte(int Fd)
{
    const char byte = 'R';
    for (;;) {
        const ssize_t written = ::write(Fd, &byte, 1);
        if (written == 1)
            return true;
        if (written < 0 && errno == EINTR)
            continue;
        return false;
    }
}

class TReaderProcess
{
public:
    explicit TReaderProcess(const QString& File) : m_File(File), m_Counters(FindCounters())
    {
        if (m_Counters.Count > 0) {
            void* shared =
                ::mmap(nullptr, m_Counters.Count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
            m_Shared = shared == MAP_FAILED ? nullptr : static_cast<uint8_t*>(shared);
        }
    }

    // Reads the file in the child; false when the child did not answer in time.
    void Read()
    {
        if (m_Child <= 0 && !Start())
            return;
        if (!WriteByte(m_Request)) {
            Stop();
            return;
        }
        const qint64 limit = m_StartResident + AddedBytes;
        for (int waited = 0;;) {
            pollfd wait{m_Reply, POLLIN, 0};
            const int ready = ::poll(&wait, 1, 20);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready > 0) {
                if (!ReadByte(m_Reply)) {
                    Stop(); // the child ended: the file made the library fail
                    return;
                }
                break;
            }
            waited += 20;
            if (waited >= ReadMilliseconds || ResidentBytes(m_Child) > limit) {
                Stop();
                return;
            }
        }
        if (m_Shared)
            AddCounters(m_Counters.Start, m_Shared, m_Counters.Count);
        if (++m_Served >= InputsPerChild || (m_Served % 64 == 0 && ResidentBytes(m_Child) > limit))
            Stop();
    }

private:
    bool Start()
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
            Serve(parent, request[0], reply[1]);
        }
        ::close(request[0]);
        ::close(reply[1]);
        if (child < 0) {
            ::close(request[1]);
            ::close(reply[0]);
            return false;
        }
        m_Child = child;
        m_Request = request[1];
        m_Reply = reply[0];
        m_Served = 0;
        m_StartResident = ResidentBytes(child);
        return true;
    }

    void Stop()
    {
        if (m_Child > 0) {
            ::kill(m_Child, SIGKILL);
            while (::waitpid(m_Child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        if (m_Request >= 0)
            ::close(m_Request);
        if (m_Reply >= 0)
            ::close(m_Reply);
        m_Child = -1;
        m_Request = m_Reply = -1;
    }

    [[noreturn]] void Serve(pid_t Parent, int Request, int Reply)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != Parent)
            ::_exit(1);
        // A crash of the library ends the child alone: the fuzzer's handlers would report the
        // input the parent was running when the child was made.
        __sanitizer_set_death_callback(nullptr);
        for (const int signal :
             {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGINT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ})
            std::signal(signal, SIG_DFL);
        SetFencedReadInProcess(true);
        while (ReadByte(Request)) {
            if (m_Shared)
                std::memset(m_Counters.Start, 0, m_Counters.Count);
            ReadCatalog(m_File);
            if (m_Shared)
                std::memcpy(m_Shared, m_Counters.Start, m_Counters.Count);
            if (!WriteByte(Reply))
                break;
        }
        ::_exit(0);
    }

    const QString m_File;
    const TCounters m_Counters;
    uint8_t* m_Shared = nullptr;
    pid_t m_Child = -1;
    int m_Request = -1, m_Reply = -1;
    int m_Served = 0;
    qint64 m_StartResident = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    static TReaderProcess* const reader = [] {
        // The library is loaded here, before any child: loading it in the child of a process with
        // threads can hang. An empty file is refused before the library reads anything.
        SetFencedReadInProcess(true);
        ReadCatalog(TarvikFuzz::WriteScratchFile(QStringLiteral("empty.mdb"), nullptr, 0));
        // A child that ended between inputs is found by the request that fails, not by a signal.
        std::signal(SIGPIPE, SIG_IGN);
        return new TReaderProcess(TarvikFuzz::ScratchFolder() + QStringLiteral("t.mdb"));
    }();
    TarvikFuzz::WriteScratchFile(QStringLiteral("t.mdb"), Data, Size);
    reader->Read();
    return 0;
}
