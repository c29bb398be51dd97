/*
 * Finds who signed a file by running osslsigncode twice, first to verify the Authenticode
 * signature against a CA bundle, then to extract it into a temporary folder. It then parses the
 * DER signature with OpenSSL and returns the SHA-1 of the first signer's certificate as hex. Tests
 * can replace the CA bundle under a mutex. Every failure along the way yields nullopt rather than
 * an error.
 */
#include "platform/code_signing.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/posix/posix_util.h"

extern char** environ;

namespace platform {
namespace {

std::mutex rootsMutex;
std::filesystem::path rootsOverride;

std::filesystem::path trustedRoots() {
    std::lock_guard lock(rootsMutex);
    return rootsOverride.empty() ? std::filesystem::path("/etc/ssl/certs/ca-certificates.crt") : rootsOverride;
}

// Runs osslsigncode with its output discarded; true when it exits with 0.
bool runSigningTool(std::vector<std::string> arguments) {
    // argv points into this by-value copy, which lives until the child is reaped; posix_spawnp
    // looks the tool up on PATH.
    arguments.insert(arguments.begin(), "osslsigncode");
    std::vector<char*> argv;
    for (std::string& text : arguments) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;  // no tool: nothing is trusted
    int status = 0;
    // waitpid is retried on EINTR; any other failure counts as not verified.
    if (posix::retryEintr([&] { return ::waitpid(pid, &status, 0); }) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// SHA-1 of the first signer's certificate of a DER PKCS#7 signature.
std::optional<std::string> firstSignerThumbprint(const std::string& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    PKCS7* p7 = d2i_PKCS7(nullptr, &bytes, static_cast<long>(der.size()));
    if (!p7) return std::nullopt;
    std::optional<std::string> thumbprint;
    if (PKCS7_type_is_signed(p7)) {
        // The signer comes from certificates embedded in the signature; sk_X509_free below
        // releases only the stack, whose certificates belong to p7.
        STACK_OF(X509)* signers = PKCS7_get0_signers(p7, nullptr, 0);
        if (signers && sk_X509_num(signers) > 0) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            // A 20-byte SHA-1 becomes 40 lowercase hex characters, high nibble first: byte 0x3A
            // gives "3a".
            if (X509_digest(sk_X509_value(signers, 0), EVP_sha1(), digest, &length) == 1 && length == 20) {
                static const char kHex[] = "0123456789abcdef";
                std::string text;
                for (unsigned int i = 0; i < length; ++i) {
                    text += kHex[digest[i] >> 4];
                    text += kHex[digest[i] & 15];
                }
                thumbprint = text;
            }
        }
        sk_X509_free(signers);
    }
    PKCS7_free(p7);
    return thumbprint;
}

class TempFolder {
public:
    TempFolder() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "vantrel-sign-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place; on any failure path_ stays empty, which
        // the caller checks.
        if (!error && ::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

void setCodeSigningRootsForTesting(const std::filesystem::path& rootsFile) {
    std::lock_guard lock(rootsMutex);
    rootsOverride = rootsFile;
}

std::optional<std::string> authenticodeSignerThumbprint(const std::filesystem::path& file) {
    // Verification comes first, and a file that fails it is never unpacked, so a thumbprint is
    // returned only for verified files.
    if (!runSigningTool({"verify", "-in", file.string(), "-CAfile", trustedRoots().string()})) return std::nullopt;
    TempFolder folder;
    if (folder.path().empty()) return std::nullopt;
    const std::filesystem::path signature = folder.path() / "signature.der";
    if (!runSigningTool({"extract-signature", "-in", file.string(), "-out", signature.string()})) {
        return std::nullopt;
    }
    std::ifstream in(signature, std::ios::binary);
    // A missing or empty output file gives an empty der, which fails to parse and yields nullopt.
    const std::string der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return firstSignerThumbprint(der);
}

}  // namespace platform
