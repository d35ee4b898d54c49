// Package sources on 127.0.0.1 for the download tests: an HTTPS server, an SFTP server and a silent listener.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace Oru::Testing {

namespace LoopbackDetail {

// Runs a helper program to its end and throws unless it exits normally with code 0 within 60
// seconds, so a constructor that calls this several times stops at the first step that fails.
inline void Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Error text goes to standard error in most tools; merged, it reaches the readAll() in the
    // exception below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished() is also false when the program could not be started, so a missing tool
    // ends here too. The exit code counts only after a normal exit, hence the check of the status
    // before it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + " failed: " + QString::fromUtf8(process.readAll())).toStdString());
}

// Like Run, but hands back what the program printed, trimmed so that a hash or fingerprint comes
// without its line end. The channels stay separate here, which keeps warnings out of the value.
inline std::string Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
}

// Tries one full TCP connection and drops it at once, so the server sees a client that leaves
// without sending anything.
inline bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Up to 200 tries with 50 ms between them give a server about ten seconds to begin listening.
inline void WaitUntilAccepting(int port, QProcess& server)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (Accepts(port))
            return;
        if (server.state() == QProcess::NotRunning)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the loopback server did not start: " +
                             QString::fromUtf8(server.readAllStandardError()).toStdString());
}

// kill() gives the server no chance to clean up after itself; the wait then collects the process
// before its QProcess goes away.
inline void Stop(QProcess& server)
{
    if (server.state() != QProcess::NotRunning) {
        server.kill();
        server.waitForFinished(10000);
    }
}

} // namespace LoopbackDetail

// A port that was free a moment ago.
inline int FreeLoopbackPort()
{
    // Close-on-exec keeps the descriptor out of programs started meanwhile, which would otherwise
    // hold the port open.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // sin_port is still 0, which lets the kernel choose a free port at bind; getsockname then
    // writes the chosen one back into `address`.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        throw std::runtime_error("no free loopback port");
    }
    // Released so that the server about to be started can bind the number itself.
    close(fd);
    return ntohs(address.sin_port);
}

// Accepts connections into its backlog and never answers.
class SilentListener
{
public:
    SilentListener()
    {
        _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The kernel completes handshakes for a listening socket without any accept(), so a client
        // connects successfully and then waits for bytes that never come.
        if (bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(_fd, 8) != 0 ||
            getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("the silent listener could not listen");
        _port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(_fd); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int Port() const { return _port; }

private:
    int _fd = -1;
    int _port = 0;
};

// Python's http.server wrapped in TLS, serving `root`, with a certificate for
// 127.0.0.1 signed by a CA made at start (CaFile()). Missing files give 404.
class LoopbackHttpsServer
{
public:
    // Makes the CA, then the server's key and request, then the signed certificate, and only then
    // starts Python, which loads the certificate and key before it serves. Returns once the port
    // accepts connections.
    LoopbackHttpsServer(const std::filesystem::path& root, const std::filesystem::path& keys)
    {
        using LoopbackDetail::Run;
        std::filesystem::create_directories(keys);
        const auto k = [&keys](const char* name) { return QString::fromStdString((keys / name).string()); };
        // Shared by the CA and the server request. With -nodes the keys are stored unencrypted, so
        // neither openssl nor Python stops to ask for a passphrase.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        Run(QStringLiteral("openssl"), QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                                           QStringList{QStringLiteral("-keyout"), k("ca.key"), QStringLiteral("-out"),
                                                       k("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                                       QStringLiteral("-subj"), QStringLiteral("/CN=oru-test-ca")});
        Run(QStringLiteral("openssl"), QStringList{QStringLiteral("req")} + ec +
                                           QStringList{QStringLiteral("-keyout"), k("server.key"),
                                                       QStringLiteral("-out"), k("server.csr"),
                                                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        // Clients compare an IP address in a URL with the certificate's alternative names, so the
        // common name alone would not do. The temporary stream closes at the end of this
        // statement, so the text is on disk before openssl reads it.
        std::ofstream(keys / "ext") << "subjectAltName=IP:127.0.0.1\n";
        // The new CA has no serial number file yet; -CAcreateserial makes one.
        Run(QStringLiteral("openssl"),
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), k("server.csr"),
             QStringLiteral("-CA"), k("ca.pem"), QStringLiteral("-CAkey"), k("ca.key"),
             QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), k("server.pem"), QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-extfile"), k("ext")});
        _caFile = keys / "ca.pem";
        // After -c, sys.argv[0] is "-c" itself, so the certificate, key and root arrive as
        // sys.argv[1] to [3], as the script reads them.
        _server.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), QString::fromLatin1(Script), k("server.pem"), k("server.key"),
                       QString::fromStdString(root.string())});
        // The script's first output is its port, printed when the socket is already bound and
        // wrapped in TLS.
        if (!_server.waitForReadyRead(30000))
            throw std::runtime_error("the HTTPS server did not start: " +
                                     QString::fromUtf8(_server.readAllStandardError()).toStdString());
        _port = QString::fromUtf8(_server.readLine()).trimmed().toInt();
        LoopbackDetail::WaitUntilAccepting(_port, _server);
    }
    ~LoopbackHttpsServer() { LoopbackDetail::Stop(_server); }
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    int Port() const { return _port; }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(_port); }
    const std::filesystem::path& CaFile() const { return _caFile; }

private:
    // Port 0 lets the kernel choose, and the printed number tells the parent. The flush matters
    // because Python buffers output to a pipe. HTTPServer handles one connection after another,
    // not several at once.
    static constexpr const char* Script =
        "import functools, http.server, ssl, sys\n"
        "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[3])\n"
        "server = http.server.HTTPServer(('127.0.0.1', 0), handler)\n"
        "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
        "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
        "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
        "print(server.server_address[1], flush=True)\n"
        "server.serve_forever()\n";

    QProcess _server;
    int _port = 0;
    std::filesystem::path _caFile;
};

// Debian's sshd with internal-sftp on a free loopback port, inside a private mount
// namespace whose /run is a tmpfs and whose /etc/passwd, /etc/shadow and /etc/group
// are copies that add the user `User()` with `Password()`; nothing real changes.
// Needs root. Files are served by their absolute paths, so their folders must be
// readable by that user.
class LoopbackSftpServer
{
public:
    // The port is picked before the known-hosts line and sshd_config are written, since both
    // contain it. ssh-keygen asks before overwriting a key, so `work` should not hold a host key
    // yet.
    explicit LoopbackSftpServer(const std::filesystem::path& work) : _work(work)
    {
        using LoopbackDetail::Run;
        std::filesystem::create_directories(work);
        const QString key = QString::fromStdString((work / "host_ed25519").string());
        Run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                           QStringLiteral("-N"), QString(), QStringLiteral("-f"), key});
        const std::string fingerprint =
            LoopbackDetail::Output(QStringLiteral("ssh-keygen"),
                                   {QStringLiteral("-lf"), key + QStringLiteral(".pub"), QStringLiteral("-E"),
                                    QStringLiteral("sha256")});
        // Cuts the hash out of the ssh-keygen line: in "256 SHA256:AbC root@host (ED25519)" the
        // prefix is at 4, so `start` is 11, the next blank is at 14 and the pin is "AbC".
        const auto start = fingerprint.find("SHA256:") + 7;
        _pin = fingerprint.substr(start, fingerprint.find(' ', start) - start);
        std::ifstream publicKey(work / "host_ed25519.pub");
        std::string type, body;
        // Takes the key type and the base64 body; the comment that ends the .pub line is left out.
        publicKey >> type >> body;
        _port = FreeLoopbackPort();
        // OpenSSH's known-hosts form for a port other than 22 puts the host in brackets.
        _knownHostsLine = "[127.0.0.1]:" + std::to_string(_port) + " " + type + " " + body + "\n";
        // The shadow file holds a crypt hash, not the password; -6 selects SHA-512 crypt.
        const std::string hash = LoopbackDetail::Output(
            QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-6"), QString::fromStdString(Password())});
        // Without PAM, sshd checks the password against the shadow file itself, which is the copy
        // the script mounts. internal-sftp runs inside sshd, so no separate sftp-server program is
        // needed.
        std::ofstream(work / "sshd_config") << "Port " << _port << "\nListenAddress 127.0.0.1\nHostKey "
                                            << key.toStdString()
                                            << "\nPidFile none\nUsePAM no\nPasswordAuthentication yes\n"
                                               "KbdInteractiveAuthentication no\nPermitRootLogin no\n"
                                               "StrictModes no\nSubsystem sftp internal-sftp\n";
        // The argument after the script text becomes the shell's $0, so the folder, user and hash
        // are $1 to $3. The hash contains "$" signs; passed as an argument it is not expanded
        // again, as it would be if pasted into the script.
        _server.start(QStringLiteral("unshare"),
                      {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                       QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(Script),
                       QStringLiteral("oru-sftp"), QString::fromStdString(work.string()),
                       QString::fromStdString(User()), QString::fromStdString(hash)});
        LoopbackDetail::WaitUntilAccepting(_port, _server);
    }
    ~LoopbackSftpServer() { LoopbackDetail::Stop(_server); }
    LoopbackSftpServer(const LoopbackSftpServer&) = delete;
    LoopbackSftpServer& operator=(const LoopbackSftpServer&) = delete;

    static std::string User() { return "orusftp"; }
    // Holds a double quote and a colon, so code that puts it into a URL or a quoted text has to
    // escape it.
    static std::string Password() { return "s3cr\"et:pass"; }
    int Port() const { return _port; }
    std::string Url() const { return "sftp://127.0.0.1:" + std::to_string(_port); }
    // The host key's SHA-256 as ssh-keygen shows it, less "SHA256:".
    const std::string& Pin() const { return _pin; }
    const std::string& KnownHostsLine() const { return _knownHostsLine; }

private:
    // The account copies are completed before they are bind-mounted over the real paths, and
    // /run/sshd must exist before sshd starts. The final exec replaces the shell, so the process
    // that Stop kills is sshd itself; -D keeps it from detaching, and -e sends its log to standard
    // error.
    static constexpr const char* Script =
        "set -e\n"
        "dir=$1; user=$2; hash=$3\n"
        "mount -t tmpfs tmpfs /run\n"
        "mkdir -p /run/sshd\n"
        "for f in passwd shadow group; do cp /etc/$f \"$dir/$f\"; done\n"
        "echo \"$user:x:4242:4242::/nonexistent:/bin/sh\" >> \"$dir/passwd\"\n"
        "echo \"$user:$hash:19000:0:99999:7:::\" >> \"$dir/shadow\"\n"
        "echo \"$user:x:4242:\" >> \"$dir/group\"\n"
        "for f in passwd shadow group; do mount --bind \"$dir/$f\" /etc/$f; done\n"
        "exec /usr/sbin/sshd -D -e -f \"$dir/sshd_config\"\n";

    std::filesystem::path _work;
    QProcess _server;
    int _port = 0;
    std::string _pin;
    std::string _knownHostsLine;
};

} // namespace Oru::Testing
