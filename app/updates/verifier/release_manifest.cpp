/*
 * Checks the manifest claim of a verified token against fixed values and the release setup, then
 * builds the release offer JSON from it. validateReleaseManifest checks in a fixed order: schema
 * and product, status, version and file identity, the content binding, file name and URL,
 * installer, code signature, notes and descriptor. A failed check throws UPDATE_MANIFEST_INVALID
 * through check; only an unpublished status has its own code. All fields come from the manifest's
 * windows record, and the offer is assembled only after the checks.
 */
#include "app/updates/verifier/release_manifest.h"

#include <algorithm>
#include <cstdint>

namespace tovask::updates::verifier {
namespace {

constexpr std::size_t kMaxFileNameBytes = 180;
// 2^31 bytes, the upper bound for sizeBytes.
constexpr std::uint64_t kMaxInstallerBytes = 2147483648ULL;
constexpr std::size_t kMaxEvidenceBytes = 256;
constexpr std::size_t kMaxNotesBytes = 8192;

// Every failed check in this file becomes UPDATE_MANIFEST_INVALID.
void check(bool ok) {
    require(ok, kManifestInvalid);
}

// Returns a reference into the manifest, valid only while that JSON lives; a missing or non-string
// member fails.
const std::string& manifestString(const Json& value) {
    const std::string* text = stringValue(value);
    check(text != nullptr);
    return *text;
}

// Accepts 1 whether the reader stored it as unsigned or as signed; 1.0 is a floating-point number
// and is refused.
bool isIntegerOne(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() == 1;
    return value.is_number_integer() && value.get<std::int64_t>() == 1;
}

bool isThumbprint(const Json& value) {
    const std::string* text = stringValue(value);
    // Exactly 40 hexadecimal digits, in either case.
    return text && text->size() == 40 && std::all_of(text->begin(), text->end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
           });
}

void checkInstaller(const Json& installer, const ReleaseSetup& setup) {
    // Each installer field must equal a fixed value; only the application id comes from the setup.
    check(isStringEqual(member(installer, "type"), "INNO_SETUP"));
    check(isStringEqual(member(installer, "appId"), setup.installerAppId));
    check(isStringEqual(member(installer, "scope"), "USER"));
    check(isBool(member(installer, "requiresElevation"), false));
    check(isStringEqual(member(installer, "executableRelativePath"), "vantrel.exe"));
    check(isStringEqual(member(installer, "upgradeBehavior"), "SAME_APP_ID_IN_PLACE"));
}

void checkSignatureException(const Json& exception, const Json& record, std::uint64_t sizeBytes) {
    // The exception must name this very artifact. fileId, sha256, sizeBytes and version repeat the
    // record's, so an approval cannot be carried over to another build.
    check(isStringEqual(member(exception, "kind"), "HUMAN_APPROVED_UNSIGNED_ARTIFACT"));
    check(isStringEqual(member(exception, "fileId"), manifestString(member(record, "fileId"))));
    check(isStringEqual(member(exception, "sha256"), manifestString(member(record, "sha256"))));
    check(nonNegativeInteger(member(exception, "sizeBytes")) == sizeBytes);
    check(isStringEqual(member(exception, "version"), manifestString(member(record, "version"))));
    check(isBool(member(exception, "appliesToOtherArtifacts"), false));
    const std::string* evidence = stringValue(member(exception, "approvalEvidence"));
    // The evidence must be a non-empty string of at most 256 bytes.
    check(evidence && !evidence->empty() && evidence->size() <= kMaxEvidenceBytes);
}

Json releaseNotes(const Json& record) {
    // Absent notes give an empty object rather than null.
    if (!hasMember(record, "releaseNotes")) return Json::object();
    const Json& notes = record["releaseNotes"];
    check(notes.is_object() && !notes.empty() && notes.size() <= 2);
    for (const auto& [language, text] : notes.items()) {
        const std::string* value = stringValue(text);
        // Each key must be zh-CN or en. Each text must be a string of at most 8192 bytes that is
        // not blank after Unicode white-space trimming and holds no control character other than
        // tab, LF or CR.
        check(value != nullptr && isContentLocale(language) && value->size() <= kMaxNotesBytes &&
              !trimWhiteSpace(*value, WhiteSpace::Unicode).empty() && !hasDisallowedControlChar(*value));
    }
    return notes;
}

Json offerDescriptor(const Json& record, const ReleaseSetup& setup) {
    // A record without content gives a null descriptor.
    if (!hasMember(record, "releaseContent")) return nullptr;
    // Only Rejected is turned into null; any other exception still aborts the whole validation.
    try {
        std::optional<ReleaseContentDescriptor> chosen =
            chooseOfferDescriptor(parseReleaseContent(record["releaseContent"], setup));
        return chosen ? chosen->toJson() : Json(nullptr);
    } catch (const Rejected&) {
        // Broken release notes must not keep the user from the installer itself.
        return nullptr;
    }
}

}  // namespace

bool isReleaseVersion(std::string_view text) {
    if (text.size() > 32) return false;
    for (int part = 0; part < 3; ++part) {
        const std::size_t dot = text.find('.');
        // A dot must follow each of the first two parts and must not follow the third.
        if ((part < 2) == (dot == std::string_view::npos)) return false;
        const std::string_view digits = text.substr(0, dot);
        if (digits.empty() || digits.size() > 10 || !isAsciiDigits(digits)) return false;
        if (digits.size() > 1 && digits.front() == '0') return false;
        // With at most ten digits stoull cannot overflow; the limit is the largest 32-bit unsigned
        // value.
        if (std::stoull(std::string(digits)) > 4294967295ULL) return false;
        if (part < 2) text = text.substr(dot + 1);
    }
    return true;
}

// True when any byte falls outside ASCII letters, digits, '.', '-' and '_'; an empty name gives
// false.
bool hasDisallowedFileNameChar(std::string_view text) {
    return !std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_';
    });
}

std::optional<ReleaseContentDescriptor> chooseOfferDescriptor(const ReleaseContentIndex& index) {
    // Passes zh-CN as the locale to select by.
    return selectContentDescriptor(index, "zh-CN");
}

Json validateReleaseManifest(VerifiedManifest verified, const ReleaseSetup& setup) {
    const Json& manifest = verified.manifest;
    check(isIntegerOne(member(manifest, "schemaVersion")));
    check(isStringEqual(member(manifest, "productId"), "companion"));
    const Json& record = member(manifest, "windows");
    // Only this check reports its own code, so a present but unpublished record is told apart from
    // a malformed one.
    require(isStringEqual(member(record, "status"), "PUBLISHED"), kNotPublished);

    const std::string& version = manifestString(member(record, "version"));
    check(isReleaseVersion(version));
    const std::string& fileName = manifestString(member(record, "fileName"));
    const std::string& fileId = manifestString(member(record, "fileId"));
    const std::string& sha256 = manifestString(member(record, "sha256"));
    const std::optional<std::uint64_t> sizeBytes = nonNegativeInteger(member(record, "sizeBytes"));
    check(sizeBytes.has_value());

    // sizeBytes goes in as the raw JSON number, already known to be a non-negative integer.
    Json binding = {
        {"productId", "companion"}, {"platform", "windows"}, {"architecture", "x64"},           {"version", version},
        {"fileId", fileId},         {"sha256", sha256},      {"sizeBytes", record["sizeBytes"]}};
    if (hasMember(record, "buildRevision")) {
        // Anything but a number fails the binding check below; refusing it before the
        // copy keeps a deeply nested value from being copied level by level.
        check(record["buildRevision"].is_number());
        binding["buildRevision"] = record["buildRevision"];
    }
    try {
        // A rejection from the binding parser is remapped, so whatever code that parser gave, the
        // failure here reports UPDATE_MANIFEST_INVALID.
        parseContentBinding(binding);
    } catch (const Rejected&) {
        reject(kManifestInvalid);
    }

    check(fileName.size() <= kMaxFileNameBytes && *sizeBytes <= kMaxInstallerBytes);
    // For version 1.2.3 the name must begin with vantrel-1.2.3-setup-x64 and end with .exe, as in
    // vantrel-1.2.3-setup-x64.exe.
    const std::string prefix = "vantrel-" + version + "-setup-x64";
    check(fileName.starts_with(prefix) && fileName.ends_with(".exe") && !hasDisallowedFileNameChar(fileName));
    // The URL is rebuilt from the setup and the checked fields and must match the record's byte
    // for byte.
    const std::string url = setup.downloadOrigin + "/releases/vantrel/" + fileId + "/" + fileName;
    check(isStringEqual(member(record, "url"), url));
    check(isStringEqual(member(record, "platform"), "windows") &&
          isStringEqual(member(record, "architecture"), "x64") && isBool(member(record, "anonymousDownload"), true));
    checkInstaller(member(record, "installer"), setup);

    const Json& codeSignature = member(record, "codeSignature");
    // An unsigned installer needs a matching approval; any other value must be VALID with a
    // 40-digit thumbprint.
    if (isStringEqual(codeSignature, "NOT_SIGNED")) {
        checkSignatureException(member(record, "signatureException"), record, *sizeBytes);
    } else {
        check(isStringEqual(codeSignature, "VALID") && isThumbprint(member(record, "signerThumbprint")));
    }

    Json notes = releaseNotes(record);
    // Invalid notes fail the whole manifest, while an invalid descriptor only becomes null.
    Json descriptor = offerDescriptor(record, setup);
    check(member(record, "publishedAt").is_string());

    Json offer = Json::object();
    offer["version"] = version;
    // Read here because binding is moved into the offer below.
    offer["buildRevision"] = binding.contains("buildRevision") ? binding["buildRevision"] : Json(nullptr);
    offer["fileId"] = fileId;
    offer["fileName"] = fileName;
    offer["sha256"] = sha256;
    offer["sizeBytes"] = *sizeBytes;
    offer["url"] = url;
    offer["publishedAt"] = record["publishedAt"];
    offer["releaseNotes"] = std::move(notes);
    offer["descriptor"] = std::move(descriptor);
    offer["binding"] = std::move(binding);
    offer["expires"] = verified.expires;
    offer["codeSignature"] = codeSignature;
    // Not examined for an unsigned installer, so it may be of any shape and depth:
    // moved rather than copied, because copying recurses once per level.
    Json& ownRecord = verified.manifest.at("windows");  // present: its status was read above
    auto thumbprint = ownRecord.find("signerThumbprint");
    // The record is not read after this move.
    offer["signerThumbprint"] = thumbprint == ownRecord.end() ? Json(nullptr) : std::move(*thumbprint);
    return offer;
}

}  // namespace tovask::updates::verifier
