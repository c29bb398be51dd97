/*
 * Builds the built-in setup once as a static, and lets a ScopedReleaseSetup put another setup in
 * its place through an atomic pointer that activeReleaseSetup reads. Scopes nest by saving and
 * restoring the previous pointer, so they must end in the reverse order of their creation.
 */
#include "app/updates/verifier/release_setup.h"

#include <atomic>

#include "app/updates/verifier/release_setup_values.h"

namespace tovask::updates::verifier {
namespace {

std::atomic<const ReleaseSetup*> overrideSetup{nullptr};

}  // namespace

const ReleaseSetup& builtInReleaseSetup() {
    static const ReleaseSetup setup{
        release_setup::kSigningKeyPem, release_setup::kKeyId,          release_setup::kUpdateApiOrigin,
        release_setup::kTokenAudience, release_setup::kInstallerAppId, release_setup::kDownloadOrigin,
        release_setup::kHelpWebOrigin,
    };
    return setup;
}

const ReleaseSetup& activeReleaseSetup() {
    const ReleaseSetup* setup = overrideSetup.load(std::memory_order_acquire);
    // A returned override stays usable only while the scope that installed it lives.
    return setup ? *setup : builtInReleaseSetup();
}

// m_setup is declared before m_previous, so it is fully built before its address is published.
ScopedReleaseSetup::ScopedReleaseSetup(ReleaseSetup setup)
    : m_setup(std::move(setup)), m_previous(overrideSetup.exchange(&m_setup, std::memory_order_acq_rel)) {}

ScopedReleaseSetup::~ScopedReleaseSetup() {
    overrideSetup.store(m_previous, std::memory_order_release);
}

}  // namespace tovask::updates::verifier
