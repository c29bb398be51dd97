// update-server: the sample release on a loopback HTTPS origin, for a demo
// build of vantrel configured to trust it.
//
//   update-server --dir DIR [--address 127.0.0.10] [--port 44443]
//
// DIR keeps the server's certificates (made by make_test_pki.sh on first use)
// and its release-signing key, so a demo build configured once keeps working.

#include <sodium.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/updates/verifier/release_setup_values.h"
#include "tools/common/tool_arguments.h"
#include "tools/update_server/sample_release.h"
#include "tools/update_server/update_server.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file look
// the same to the caller.
QByteArray readAll(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if every byte was written; a short write counts as a failure.
bool writeAll(const std::filesystem::path& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The secret key is kept beside the certificates; its public half goes to a PEM
// file that the demo build is configured with.
bool loadOrMakeKey(const std::filesystem::path& dir, updateserver::SigningKey& key) {
    // A stored secret is used only when its length equals the 64-byte secret key; any other size,
    // including a missing file, leads to a new key that replaces the file.
    const QByteArray secret = readAll(dir / "release-key.secret");
    if (secret.size() == static_cast<qsizetype>(key.secretKey.size())) {
        std::copy(secret.begin(), secret.end(), key.secretKey.begin());
        // The public half is derived from the secret rather than stored, so only the secret file
        // has to persist between runs.
        crypto_sign_ed25519_sk_to_pk(key.publicKey.data(), key.secretKey.data());
    } else {
        key = updateserver::SigningKey::generate();
        if (!writeAll(dir / "release-key.secret",
                      QByteArray(reinterpret_cast<const char*>(key.secretKey.data()), key.secretKey.size()))) {
            return false;
        }
    }
    // The PEM is rewritten on every start, whether the key was loaded or newly made.
    return writeAll(dir / "release-key.pem", QByteArray::fromStdString(key.publicKeyPem()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string dirText = toolargs::option(argc, argv, "--dir");
    if (dirText.empty()) {
        std::fprintf(stderr, "usage: update-server --dir DIR [--address 127.0.0.10] [--port 44443]\n");
        return 2;
    }
    // Made absolute because the path goes to a shell script and is printed into the build
    // configuration line.
    const std::filesystem::path dir = std::filesystem::absolute(dirText);
    const std::filesystem::path source = VANTREL_SOURCE_DIR;
    // The PKI script runs only while server.pem is missing, so a DIR used before keeps its
    // certificates and a build configured against them keeps trusting the server.
    if (!std::filesystem::exists(dir / "server.pem")) {
        // Both paths are single-quoted for sh, so spaces in them stay within one argument.
        const std::string command =
            "sh '" + (source / "tools/update_server/make_test_pki.sh").string() + "' '" + dir.string() + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "update-server: could not make the certificates in %s\n", dir.string().c_str());
            return 1;
        }
    }
    // libsodium has to be initialised before the key is derived or generated.
    if (sodium_init() < 0) return 1;
    updateserver::SigningKey key;
    if (!loadOrMakeKey(dir, key)) {
        std::fprintf(stderr, "update-server: could not keep the signing key in %s\n", dir.string().c_str());
        return 1;
    }

    updateserver::UpdateServer server(QSslCertificate(readAll(dir / "server.pem")),
                                      QSslKey(readAll(dir / "server.key"), QSsl::Ec));
    const QHostAddress address(QString::fromStdString(toolargs::option(argc, argv, "--address", "127.0.0.10")));
    // The cast keeps only the low 16 bits: for example, 70000 becomes 4464.
    const auto port = static_cast<quint16>(std::stoi(toolargs::option(argc, argv, "--port", "44443")));
    // start refuses any address that is not loopback, which is why the message says so.
    if (!server.start(address, port)) {
        std::fprintf(stderr, "update-server: cannot listen on %s:%u (loopback only)\n",
                     address.toString().toUtf8().constData(), port);
        return 1;
    }
    // The origin is read back from the listening socket, so with port 0 it carries the port the
    // system picked.
    const std::string origin = server.origin().toStdString();
    // The issuer is the server's origin, the same value that is printed below as the build's
    // update API origin.
    const updateserver::OfferSigner signer{key, tovask::updates::release_setup::kKeyId, origin,
                                           tovask::updates::release_setup::kTokenAudience};
    updateserver::publishSampleRelease(server, signer,
                                       QString::fromLatin1(tovask::updates::release_setup::kInstallerAppId),
                                       updateserver::demoAssets(source));

    std::printf("update-server: serving release 1.0.3 at %s\n", origin.c_str());
    // One origin serves both the update API and the downloads, so it appears twice.
    std::printf(
        "configure a demo build with:\n  -DVANTREL_UPDATE_API_ORIGIN=%s -DVANTREL_DOWNLOAD_ORIGIN=%s "
        "-DVANTREL_RELEASE_SIGNING_KEY_FILE=%s -DVANTREL_UPDATE_TRUSTED_ROOTS_FILE=%s\n",
        origin.c_str(), origin.c_str(), (dir / "release-key.pem").string().c_str(), (dir / "ca.pem").string().c_str());
    // Flushed so the configuration line shows at once, even when stdout is a pipe, before the
    // event loop takes over.
    std::fflush(stdout);
    return app.exec();
}
