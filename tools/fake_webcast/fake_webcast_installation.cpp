/*
 * Builds an installation tree on disk from a set of options, and launches a renamed copy of a
 * program that process lists show under a chosen image name. createFakeWebcastInstallation
 * computes every path first, then creates the js folder, the optional launcher config, the script
 * files and the Spout library, using writeBytes, which creates parent folders and throws on a
 * failed write. FakeWebcastProcess copies the program under the image name and launches it. Its
 * constructor returns only once a process list shows that pid, so callers can search by name
 * straight away; stop and the destructor end the process.
 */
#include "tools/fake_webcast/fake_webcast_installation.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fakewebcast {
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders and truncates any existing file. The stream state is checked
// once, after writing, so a failed open and a short write both throw runtime_error naming the
// path.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("fake webcast: cannot write " + path.string());
}

// A preset list as a readable source file writes it. The list holds names
// only (digits would make it something else).
constexpr char kCanvasPresets[] =
    "// Canvas sizes offered in the canvas settings.\n"
    "const SIZE_HD = [1280, 720];\n"
    "const SIZE_FULL_HD = [ 1920 , 1080 ];\n"
    "const SIZE_QHD=[2560,1440];\n"
    "const FPS_30 = [30, 1];\n"
    "export const resolutionPresets = [SIZE_HD, SIZE_FULL_HD, SIZE_QHD];\n"
    "export function label(size) { return size[0] + \"x\" + size[1]; }\n";

// The same kind of list in a bundler's minified output.
constexpr char kSettingsPanel[] =
    "!function(e){var a=[1280,720],b=[1920,1080],c=[720,1280];e.resolutionPresets=r;var r=[a,b,c];"
    "e.title=\"Canvas [settings]\"}(window);\n";

// Contains the word resolutionPresets and a bracketed list, but that list holds digits only and no
// size names.
constexpr char kResolutionNotes[] =
    "// resolutionPresets live in canvas_presets.js; this file only reads them.\n"
    "var sizes = [1, 2, 3];\n";

constexpr char kLayout[] = "var layout = [\"left\", \"right\"];\n";

}  // namespace

// presets_copy.txt carries exactly the bytes of canvas_presets.js; only its name tells the two
// apart.
std::map<std::string, std::string> standardScripts() {
    return {
        {"canvas_presets.js", kCanvasPresets},     {"settings_panel.js", kSettingsPanel},
        {"resolution_notes.js", kResolutionNotes}, {"layout.js", kLayout},
        {"presets_copy.txt", kCanvasPresets},
    };
}

// Listed in the order the map keeps them, which is also name order.
std::vector<std::string> standardPresetScripts() {
    return {"canvas_presets.js", "settings_panel.js"};
}

void FakeWebcastInstallation::writeScript(const std::string& name, const std::string& bytes) const {
    writeBytes(script(name), bytes);
}

// Reads the file byte for byte; a file that cannot be opened throws runtime_error instead of
// yielding empty text.
std::string FakeWebcastInstallation::readScript(const std::string& name) const {
    std::ifstream in(script(name), std::ios::binary);
    if (!in) throw std::runtime_error("fake webcast: cannot read " + script(name).string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

FakeWebcastInstallation createFakeWebcastInstallation(const fs::path& parent, const FakeWebcastOptions& options) {
    FakeWebcastInstallation tree;
    // Every path is computed before anything is written, so the returned tree names spoutLibrary
    // even when no library file is made.
    tree.installRoot = parent / "webcast_mate";
    tree.launcherConfig = tree.installRoot / "launcher_config.json";
    tree.versionDirectory = tree.installRoot / options.version;
    const fs::path content = tree.versionDirectory / "resources" / "app" / "app.content";
    tree.jsDirectory = content / "resource" / "js";
    tree.spoutLibrary = content / "node_modules" / "@vevevi" / "mediasdk-client" / "lib" / "SpoutLibrary.dll";

    fs::create_directories(tree.jsDirectory);
    if (options.writeLauncherConfig) {
        writeBytes(tree.launcherConfig,
                   options.launcherConfigText.value_or("{\n  \"cur_path\": \"" + options.version + "\"\n}\n"));
    }
    for (const auto& [name, bytes] : options.jsFiles) tree.writeScript(name, bytes);
    // A source path takes precedence over spoutLibraryBytes; only when neither holds a value is no
    // library file made.
    if (options.spoutLibrarySource) {
        fs::create_directories(tree.spoutLibrary.parent_path());
        // Overwriting lets the tree be rebuilt into a parent that already holds one.
        fs::copy_file(*options.spoutLibrarySource, tree.spoutLibrary, fs::copy_options::overwrite_existing);
    } else if (options.spoutLibraryBytes) {
        writeBytes(tree.spoutLibrary, *options.spoutLibraryBytes);
    }
    return tree;
}

FakeWebcastProcess::FakeWebcastProcess(const fs::path& folder, const std::string& imageName, const fs::path& program,
                                       std::vector<std::string> arguments)
    : m_image(folder / imageName) {
    fs::create_directories(folder);
    fs::copy_file(program, m_image, fs::copy_options::overwrite_existing);
    // Adds all owner permissions to the copy so it can be run even when the original's permissions
    // were narrower.
    fs::permissions(m_image, fs::perms::owner_all, fs::perm_options::add);
    platform::LaunchRequest request;
    request.program = m_image;
    request.arguments = std::move(arguments);
    m_process = platform::Process::launch(request);
    // The launch returns while the child may still be setting up its new image:
    // until then a process list does not show it under its name (on Linux its
    // environment, and with it its object namespace, is not readable yet). It
    // is running once a list would find it, not before.
    const auto listed = [&] {
        for (const platform::ProcessEntry& entry : platform::findProcessesByImageName(imageName)) {
            if (entry.pid == m_process.pid()) return true;
        }
        return false;
    };
    // Polls every millisecond for up to 30 s. It gives up early when the child has already exited,
    // because a pid that is gone will never be listed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!listed()) {
        if (std::chrono::steady_clock::now() > deadline || m_process.wait(0) != platform::WaitStatus::Timeout) {
            // A constructor that throws gets no destructor call, so the child is stopped here
            // before the error leaves.
            stop();
            throw std::runtime_error("fake webcast: " + imageName + " never showed in the process list");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakeWebcastProcess::~FakeWebcastProcess() {
    stop();
}

void FakeWebcastProcess::stop() {
    if (!m_process.valid()) return;
    // Terminated without a console stop, then given up to 10 s to end before its handle is closed.
    m_process.terminate(1);
    m_process.wait(10000);
    m_process.close();
}

}  // namespace fakewebcast
