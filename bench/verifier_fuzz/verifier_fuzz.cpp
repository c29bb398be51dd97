// libFuzzer driver for the release verifier. The first byte picks the entry:
//   0: the C interface with the rest as the request;
//   1: the document check, with a descriptor made for the rest, so that the
//      size and digest checks let mutated documents through to the grammar;
//   2: the release-manifest check on the rest parsed as the "manifest" claim,
//      which a fuzzer could never sign itself.
// Every answer must be a NUL-terminated JSON object with "ok"; every value
// written must read back as JSON.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/updates/verifier/content_document.h"
#include "app/updates/verifier/release_crypto.h"
#include "app/updates/verifier/release_manifest.h"
#include "app/updates/verifier/release_verifier.h"

namespace {

using namespace tovask::updates::verifier;

void checkAnswer(const char* answer) {
    if (answer == nullptr) return;
    const std::optional<Json> parsed = parseJsonText(answer);
    if (!parsed || !parsed->is_object() || !parsed->contains("ok")) std::abort();
}

// What the verifier writes must read back as JSON.
void checkWritten(const Json& value) {
    if (!parseJsonText(writeJson(value))) std::abort();
}

ReleaseContentBinding binding() {
    ReleaseContentBinding b;
    b.productId = "companion";
    b.platform = "windows";
    b.architecture = "x64";
    b.version = "1.0.3";
    b.fileId = "0f8e2c4a-1b3d-4e5f-8a9b-0c1d2e3f4a5b";
    b.sha256 = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    b.sizeBytes = 123456789;
    return b;
}

template <typename Check>
void contained(Check check) {
    try {
        check();
    } catch (const Rejected&) {
    } catch (const std::exception&) {
        // A broken invariant: the C interface contains it, but the fuzzer should hear of it.
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ReleaseSetup& setup = builtInReleaseSetup();
    switch (data[0] % 3) {
        case 0: {
            char* answer = release_verifier_call(rest.data(), rest.size());
            checkAnswer(answer);
            release_verifier_free(answer);
            break;
        }
        case 1:
            contained([&] {
                ReleaseContentDescriptor descriptor;
                descriptor.contentId = "5d1f3c2a-7b6e-4f80-9a1b-2c3d4e5f6071";
                descriptor.locale = "zh-CN";
                descriptor.revision = 3;
                descriptor.sizeBytes = rest.size();
                descriptor.sha256 = sha256Hex(rest);
                CheckedContentDocument checked = parseContentDocument(rest, descriptor, binding(), setup);
                (void)checkResourceProductIds(checked.document["resources"]);
                checkWritten(checked.document);
            });
            break;
        case 2:
            contained([&] {
                std::optional<Json> manifest = parseJsonText(rest);
                if (!manifest) return;
                const Json offer = validateReleaseManifest({std::move(*manifest), 1765000300}, setup);
                checkWritten(offer);
            });
            break;
    }
    return 0;
}
