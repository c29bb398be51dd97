/*
 * Plays a video file inside a native child window of a caller's window, using the MFPlay player
 * loaded from the system directory at run time. start checks that the parent belongs to this
 * process, opens the file, loads the library, creates a child surface window and then the player.
 * Any failure returns null, and Impl's destructor releases whatever was acquired up to that point.
 * PlaybackEvents receives the player's events, starts playback once the media item is set, and
 * reports the end or a failure to the caller's handler. The remaining methods forward pause,
 * resume, resize and repaint requests to the player.
 */
#include "platform/video_playback.h"

#include <windows.h>
// mfplay.h needs windows.h first.
#include <mfplay.h>

#include <atomic>

#include "platform/win32/win32_util.h"

namespace platform {
namespace {

constexpr wchar_t kSurfaceClass[] = L"TovaskReleaseVideoSurface";
using CreatePlayer = HRESULT(WINAPI*)(LPCWSTR, BOOL, MFP_CREATION_OPTIONS, IMFPMediaPlayerCallback*, HWND,
                                      IMFPMediaPlayer**);

// Handle of the executable, used both to register the surface class and to create the window, so
// the two match.
HINSTANCE moduleInstance() {
    return ::GetModuleHandleW(nullptr);
}

// The player's callback: starts playback once the media is set and hands the
// end and failures to the owner's handler, on the player's thread.
class PlaybackEvents final : public IMFPMediaPlayerCallback {
public:
    explicit PlaybackEvents(NativeVideoPlayer::EventHandler handler) : handler_(std::move(handler)) {}

    // Answers only for IUnknown and the callback interface, and adds a reference on success as COM
    // requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (!out) return E_POINTER;
        if (id == __uuidof(IUnknown) || id == __uuidof(IMFPMediaPlayerCallback)) {
            *out = static_cast<IMFPMediaPlayerCallback*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is atomic because the player calls in from its own thread.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        // The object deletes itself on the last release.
        if (left == 0) delete this;
        return left;
    }
    void STDMETHODCALLTYPE OnMediaPlayerEvent(MFP_EVENT_HEADER* header) override {
        if (!header) return;
        // Playback begins here, once the item has loaded successfully; start never calls Play
        // itself.
        if (header->eEventType == MFP_EVENT_TYPE_MEDIAITEM_SET && SUCCEEDED(header->hrEvent) && header->pMediaPlayer) {
            header->pMediaPlayer->Play();
        }
        if (!handler_) return;
        // A failed result on any event type reports Failed, and it is checked before Ended. Other
        // successful events are not forwarded.
        if (FAILED(header->hrEvent)) {
            handler_(NativeVideoPlayer::Event::Failed);
        } else if (header->eEventType == MFP_EVENT_TYPE_PLAYBACK_ENDED) {
            handler_(NativeVideoPlayer::Event::Ended);
        }
    }

private:
    // Starts at 1 for the reference held by start, which it drops as soon as the player has been
    // created.
    std::atomic<ULONG> references_{1};
    NativeVideoPlayer::EventHandler handler_;
};

}  // namespace

// Owns every resource a playback holds. Each member stays null or invalid until acquired, so the
// destructor can tear down a partly built Impl.
struct NativeVideoPlayer::Impl {
    IMFPMediaPlayer* player = nullptr;
    HWND surface = nullptr;
    HANDLE file = INVALID_HANDLE_VALUE;
    HMODULE library = nullptr;

    // The player is shut down before its surface window is destroyed and before the library
    // holding its code is freed.
    ~Impl() {
        if (player) {
            player->Shutdown();
            player->Release();
        }
        if (surface) ::DestroyWindow(surface);
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
        if (library) ::FreeLibrary(library);
    }

    static LRESULT CALLBACK surfaceProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Stores the Impl pointer passed as the creation parameter, so that WM_PAINT can find the
        // player.
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        } else if (message == WM_PAINT) {
            auto* impl = reinterpret_cast<Impl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            PAINTSTRUCT paint;
            const HDC dc = ::BeginPaint(window, &paint);
            // Until the player exists, the surface paints black.
            if (impl && impl->player) {
                impl->player->UpdateVideo();
            } else {
                ::FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            }
            ::EndPaint(window, &paint);
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
};

NativeVideoPlayer::NativeVideoPlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NativeVideoPlayer::~NativeVideoPlayer() = default;

std::unique_ptr<NativeVideoPlayer> NativeVideoPlayer::start(const std::filesystem::path& file, void* parentWindow,
                                                            EventHandler onEvent) {
    // A handle that is not a window of this process returns null before anything is opened or
    // changed.
    const HWND parent = win32::ownWindow(parentWindow);
    if (!parent) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->file = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle stays open until destruction; the player itself receives the path.
    if (impl->file == INVALID_HANDLE_VALUE) return nullptr;
    // Loaded only from the system directory.
    impl->library = ::LoadLibraryExW(L"mfplay.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!impl->library) return nullptr;
    const auto create = reinterpret_cast<CreatePlayer>(
        reinterpret_cast<void*>(::GetProcAddress(impl->library, "MFPCreateMediaPlayer")));
    if (!create) return nullptr;

    ::SetWindowLongPtrW(parent, GWL_STYLE, ::GetWindowLongPtrW(parent, GWL_STYLE) | WS_CLIPCHILDREN);
    // The native windows on the way up are raised above their siblings.
    const HWND top = ::GetAncestor(parent, GA_ROOT);
    // The parent also gets WS_CLIPCHILDREN so that its own painting skips the surface. The walk
    // stops before the root window, which is not raised.
    for (HWND window = parent; window && window != top; window = ::GetParent(window)) {
        ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }

    // A later start's RegisterClassW fails and is ignored, and CreateWindowExW uses the existing
    // registration.
    WNDCLASSW surfaceClass{};
    surfaceClass.lpfnWndProc = &Impl::surfaceProcedure;
    surfaceClass.hInstance = moduleInstance();
    surfaceClass.lpszClassName = kSurfaceClass;
    ::RegisterClassW(&surfaceClass);  // already registered on every later play
    RECT client{};
    ::GetClientRect(parent, &client);
    // The surface covers the parent's client area as it is now; fitToParent resizes it later.
    // impl.get() becomes the creation parameter read on WM_NCCREATE.
    impl->surface = ::CreateWindowExW(0, kSurfaceClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                      client.right - client.left, client.bottom - client.top, parent, nullptr,
                                      moduleInstance(), impl.get());
    if (!impl->surface) return nullptr;

    auto* events = new PlaybackEvents(std::move(onEvent));
    // The player gets the surface window to draw into, with the callback for its events.
    const HRESULT created = create(file.c_str(), FALSE, MFP_OPTION_NONE, events, impl->surface, &impl->player);
    events->Release();  // the player holds its own reference
    if (FAILED(created)) {
        // Cleared so that the destructor never shuts down or releases a pointer left by the failed
        // call.
        impl->player = nullptr;
        return nullptr;
    }
    return std::unique_ptr<NativeVideoPlayer>(new NativeVideoPlayer(std::move(impl)));
}

void NativeVideoPlayer::pause() {
    if (impl_->player) impl_->player->Pause();
}

void NativeVideoPlayer::resume() {
    if (impl_->player) impl_->player->Play();
}

// Resizes the surface to the parent's current client area, then asks the player to redraw at the
// new size.
void NativeVideoPlayer::fitToParent() {
    if (!impl_->surface) return;
    RECT client{};
    ::GetClientRect(::GetParent(impl_->surface), &client);
    ::SetWindowPos(impl_->surface, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (impl_->player) impl_->player->UpdateVideo();
}

// Lets the owner route the parent's messages through here. WM_PAINT is consumed with result 0
// after the video is redrawn. WM_SIZE redraws but still returns false, so the owner's own handling
// also runs.
bool NativeVideoPlayer::handleParentMessage(const void* message, std::intptr_t* result) {
    const auto* msg = static_cast<const MSG*>(message);
    if (!msg || !impl_->player) return false;
    if (msg->message == WM_PAINT) {
        PAINTSTRUCT paint{};
        ::BeginPaint(msg->hwnd, &paint);
        impl_->player->UpdateVideo();
        ::EndPaint(msg->hwnd, &paint);
        if (result) *result = 0;
        return true;
    }
    if (msg->message == WM_SIZE) impl_->player->UpdateVideo();
    return false;
}

}  // namespace platform
