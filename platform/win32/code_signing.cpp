/*
 * Checks a file's Authenticode signature with WinVerifyTrust. When the signature verifies, it
 * returns the lower-case hex SHA-1 thumbprint of the first signer's own certificate; otherwise it
 * returns nullopt. The verify call opens state data, and a second WinVerifyTrust call closes it on
 * every path. The hook for test roots does nothing here.
 */
#include "platform/code_signing.h"

#include <windows.h>
// wintrust.h and softpub.h need windows.h first.
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace platform {

void setCodeSigningRootsForTesting(const std::filesystem::path&) {}

std::optional<std::string> authenticodeSignerThumbprint(const std::filesystem::path& file) {
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = file.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation is checked for every certificate in the chain, not only the signer's.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // Passing INVALID_HANDLE_VALUE as the window means no UI is shown. Any status other than
    // ERROR_SUCCESS leaves the result empty.
    const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

    std::optional<std::string> thumbprint;
    if (status == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer = provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        // Element 0 of the signer's chain is the signer's own certificate.
        if (signer && signer->csCertChain > 0 && signer->pasCertChain && signer->pasCertChain[0].pCert) {
            BYTE hash[20];
            DWORD size = sizeof hash;
            if (::CertGetCertificateContextProperty(signer->pasCertChain[0].pCert, CERT_SHA1_HASH_PROP_ID, hash,
                                                    &size) &&
                size == sizeof hash) {
                // Each byte becomes two digits, high nibble first: 0xA5 gives "a5", so the 20-byte
                // hash yields 40 characters.
                static const char kHex[] = "0123456789abcdef";
                std::string text;
                for (BYTE b : hash) {
                    text += kHex[b >> 4];
                    text += kHex[b & 15];
                }
                thumbprint = text;
            }
        }
    }

    // This releases the state data opened by the verify call, whether or not verification
    // succeeded.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return thumbprint;
}

}  // namespace platform
