/*
 * Confines the calling process in three steps: no new privileges, then a Landlock ruleset, then a
 * seccomp filter. The ruleset handles every file-system right the running kernel knows, plus TCP
 * and scoping where supported, and grants only the per-file rights in FileRules. The filter makes
 * a fixed list of system calls fail with EPERM. The Landlock ABI and the compiled filter are each
 * computed once and kept in function statics, so prepareConfinement can do that work before
 * forking and each child only installs the result. The steps stop at the first failure.
 */
#include "sandbox/confine.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace {

// Rights and fields of newer kernels than the headers this may be built with.
constexpr quint64 kTruncate = 1ULL << 14;    // ABI 3
constexpr quint64 kIoctlDev = 1ULL << 15;    // ABI 5
constexpr quint64 kNetBindTcp = 1ULL << 0;   // ABI 4
constexpr quint64 kNetConnectTcp = 1ULL << 1;
constexpr quint64 kScopeAbstractUnixSocket = 1ULL << 0;   // ABI 6
constexpr quint64 kScopeSignal = 1ULL << 1;
// Any ABI below this is reported once as older; fsRightsOf adds nothing past ABI 5, so ABI 6 and 7
// get the same set.
constexpr int kNewestKnownAbi = 7;

// The ruleset attribute as ABI 6 and later know it; older kernels are given a prefix.
struct RulesetAttr
{
    quint64 handledAccessFs;
    quint64 handledAccessNet;
    quint64 scoped;
};

// Packed to match the kernel's path-beneath layout, 12 bytes with no padding after parentFd.
struct PathBeneathAttr
{
    quint64 allowedAccess;
    qint32 parentFd;
} __attribute__((packed));

constexpr quint64 kReadRights = LANDLOCK_ACCESS_FS_READ_FILE;
// Write rights include reading, so a file listed only under writeFiles can still be read back.
constexpr quint64 kWriteRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE;

// Every right that is handled but granted by no rule is denied, so handling all known rights
// denies everything outside FileRules; ABI 4 adds no file right, hence no step for it.
quint64 fsRightsOf(int abi)
{
    // MAKE_SYM is bit 12, so (1 << 13) - 1 = 0x1FFF sets all thirteen rights.
    quint64 rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;   // ABI 1: bits 0 to 12
    if (abi >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        rights |= kTruncate;
    if (abi >= 5)
        rights |= kIoctlDev;
    return rights;
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The descriptor is closed right after the call whether or not the rule was added; errno is saved
// first because close may change it.
bool addFileRule(int ruleset, const QString &path, quint64 rights, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("cannot open %1 to allow it: %2").arg(path, errnoText(errno));
        return false;
    }
    const PathBeneathAttr attr{rights, fd};
    const long rc = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &attr, 0);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        *error = QStringLiteral("cannot allow %1: %2").arg(path, errnoText(err));
    return rc == 0;
}

bool applyLandlock(const FileRules &rules, QString *error)
{
    const int abi = landlockAbi();
    // Keeps the notice to at most one per process.
    static bool told = false;
    if (abi <= 0 || abi < kNewestKnownAbi) {
        if (!told)
            qDebug().noquote() << (abi <= 0
                ? QStringLiteral("sandbox: this kernel has no Landlock; decoders are confined by "
                                 "seccomp only and can read every file this user can")
                : QStringLiteral("sandbox: this kernel has Landlock ABI %1 (the newest known is %2); "
                                 "decoders are confined with the rights it knows").arg(abi).arg(kNewestKnownAbi));
        told = true;
    }
    if (abi <= 0)
        return true;
    const quint64 handled = fsRightsOf(abi);
    RulesetAttr attr{handled, 0, 0};
    // Only the fields the kernel knows are passed: 8 bytes below ABI 4, 16 for ABI 4 and 5, 24
    // from ABI 6.
    size_t size = sizeof attr.handledAccessFs;
    if (abi >= 4) {
        // Handling TCP bind and connect with no network rule denies both.
        attr.handledAccessNet = kNetBindTcp | kNetConnectTcp;
        size += sizeof attr.handledAccessNet;
    }
    if (abi >= 6) {
        attr.scoped = kScopeAbstractUnixSocket | kScopeSignal;
        size += sizeof attr.scoped;
    }
    const int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attr, size, 0));
    if (ruleset < 0) {
        *error = QStringLiteral("cannot create the Landlock rules: %1").arg(errnoText(errno));
        return false;
    }
    // Rights on a file (not a folder) may only be those that make sense for a file.
    const quint64 truncate = abi >= 3 ? kTruncate : 0;
    bool ok = true;
    // The && short-circuits, so after the first failing path no more rules are added and *error
    // keeps that path's message.
    for (const QString &path : rules.readFiles)
        ok = ok && addFileRule(ruleset, path, kReadRights, error);
    for (const QString &path : rules.writeFiles)
        ok = ok && addFileRule(ruleset, path, kWriteRights | truncate, error);
    // Runs only if every rule was added; it needs the no-new-privileges flag that confineProcess
    // sets before this.
    if (ok && ::syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
        *error = QStringLiteral("cannot apply the Landlock rules: %1").arg(errnoText(errno));
        ok = false;
    }
    ::close(ruleset);
    return ok;
}

// Refused with EPERM rather than killing the process, so that a decoder that tries one
// of them fails in the ordinary way and the file gets a clear reason.
const int kRefusedCalls[] = {
    SCMP_SYS(execve), SCMP_SYS(execveat),
    SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
    SCMP_SYS(accept), SCMP_SYS(accept4),
    SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev),
    SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(pivot_root), SCMP_SYS(chroot),
    SCMP_SYS(unshare), SCMP_SYS(setns),
    SCMP_SYS(kexec_load), SCMP_SYS(kexec_file_load),
    SCMP_SYS(init_module), SCMP_SYS(finit_module), SCMP_SYS(delete_module),
    SCMP_SYS(bpf), SCMP_SYS(perf_event_open), SCMP_SYS(userfaultfd),
    SCMP_SYS(keyctl), SCMP_SYS(add_key), SCMP_SYS(request_key),
};

// The filter as the kernel takes it, built by libseccomp once per process; each confined
// child only installs it, which costs far less than building it anew.
struct CompiledFilter
{
    std::vector<sock_filter> program;
    QString error;
};

// The default action is allow; only the listed calls get ERRNO(EPERM). seccomp_export_bpf writes
// to a descriptor, so the program passes through a pipe whose write end is closed before reading,
// letting read reach end of file.
CompiledFilter compileFilter()
{
    CompiledFilter compiled;
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (!ctx) {
        compiled.error = QStringLiteral("cannot create the system call filter");
        return compiled;
    }
    int rc = 0;
    for (const int call : kRefusedCalls) {
        rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), call, 0);
        if (rc != 0)
            break;
    }
    int pipeFds[2] = {-1, -1};
    if (rc == 0 && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        rc = -errno;
    if (rc == 0)
        rc = seccomp_export_bpf(ctx, pipeFds[1]);
    seccomp_release(ctx);
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    // Reads until end of file and retries on EINTR; skipped entirely once an earlier step failed.
    while (rc == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            rc = -errno;
            break;
        }
        bytes.append(buffer, int(n));
    }
    if (pipeFds[0] >= 0)
        ::close(pipeFds[0]);
    // The output must be a whole number of 8-byte sock_filter instructions; empty output also
    // fails and is reported as EINVAL.
    if (rc != 0 || bytes.isEmpty() || bytes.size() % int(sizeof(sock_filter)) != 0) {
        compiled.error = QStringLiteral("cannot build the system call filter: %1").arg(errnoText(rc ? -rc : EINVAL));
        return compiled;
    }
    compiled.program.resize(size_t(bytes.size()) / sizeof(sock_filter));
    std::memcpy(compiled.program.data(), bytes.constData(), size_t(bytes.size()));
    return compiled;
}

const CompiledFilter &filter()
{
    // Compiled on the first call; children forked after that inherit the program in memory and
    // never run libseccomp.
    static const CompiledFilter compiled = compileFilter();
    return compiled;
}

bool applySeccomp(QString *error)
{
    const CompiledFilter &compiled = filter();
    if (!compiled.error.isEmpty()) {
        *error = compiled.error;
        return false;
    }
    sock_fprog program{static_cast<unsigned short>(compiled.program.size()),
                       const_cast<sock_filter *>(compiled.program.data())};
    // Installing a filter without CAP_SYS_ADMIN requires no-new-privileges, set earlier by
    // confineProcess.
    if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0) {
        *error = QStringLiteral("cannot install the system call filter: %1").arg(errnoText(errno));
        return false;
    }
    return true;
}

} // namespace

int landlockAbi()
{
    static const int abi = [] {
        // With null attributes, size 0 and the VERSION flag, the call returns the ABI number
        // instead of a ruleset; where Landlock is missing or disabled it fails, which maps to 0.
        const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
        return version > 0 ? int(version) : 0;
    }();
    return abi;
}

bool confineProcess(const FileRules &rules, QString *error)
{
    // Must come first: both Landlock's restrict_self and the unprivileged seccomp install refuse
    // without it.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        *error = QStringLiteral("cannot give up new privileges: %1").arg(errnoText(errno));
        return false;
    }
    // The && stops at the first failure, leaving that step's *error.
    return applyLandlock(rules, error) && applySeccomp(error);
}

void prepareConfinement()
{
    // Both calls only fill their statics; the returned values are not needed here.
    filter();
    landlockAbi();
}
