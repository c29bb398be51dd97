/*
 * api() hands out a WindowManagerApi whose callbacks capture this object by pointer, append each
 * call to the public lists or bump a counter, and return the scripted fields. Tests set version,
 * attributeResult, flushResult and active before or between calls and then read attributes,
 * extensions and the counters. Because of the captured pointer, the fake must outlive every API
 * value it returned.
 */
#pragma once

// A window manager that records what it is asked and answers as scripted.

#include <QList>
#include <QPair>
#include <cstdint>
#include <optional>

#include "platform/window_manager.h"

namespace fluent::testing {

struct FakeWindowManager {
    std::optional<platform::OsVersion> version;
    std::int32_t attributeResult = 0;  // answer of the backdrop-type attribute
    std::int32_t flushResult = 0;
    bool active = true;
    // Every setWindowAttribute call in order, as attribute and value; lastAttribute scans it from
    // the end.
    QList<QPair<std::uint32_t, std::uint32_t>> attributes;
    QList<platform::wm::FrameMargins> extensions;
    int flushes = 0;
    int frameRefreshes = 0;
    int captionRedraws = 0;
    // Stays -1 until storeTopMargin is called, so a test can tell whether a margin was ever
    // stored.
    int storedTop = -1;

    // The version starts as 10.0 with the given build; setting it to nullopt makes osVersion
    // report none.
    explicit FakeWindowManager(std::uint32_t build) : version(platform::OsVersion{10, 0, build}) {}

    // Returns the value of the latest call for the attribute, or 0 if it was never sent, so a sent
    // 0 and no call look the same.
    std::uint32_t lastAttribute(std::uint32_t attribute) const {
        for (auto it = attributes.crbegin(); it != attributes.crend(); ++it)
            if (it->first == attribute) return it->second;
        return 0;
    }

    platform::wm::WindowManagerApi api() {
        platform::wm::WindowManagerApi a;
        a.osVersion = [this] { return version; };
        a.setWindowAttribute = [this](platform::wm::NativeWindow, std::uint32_t attribute, std::uint32_t value) {
            attributes.append({attribute, value});
            // Only the backdrop-type attribute returns the scripted result; every other attribute,
            // the dark-mode flag included, gets 0.
            return attribute == platform::wm::kAttributeSystemBackdropType ? attributeResult : 0;
        };
        a.extendFrameIntoClientArea = [this](platform::wm::NativeWindow, const platform::wm::FrameMargins& m) {
            extensions.append(m);
            return 0;
        };
        a.flush = [this] {
            ++flushes;
            return flushResult;
        };
        a.refreshFrame = [this](platform::wm::NativeWindow) { ++frameRefreshes; };
        a.isActiveWindow = [this](platform::wm::NativeWindow) { return active; };
        a.redrawCaption = [this](platform::wm::NativeWindow) { ++captionRedraws; };
        a.storedTopMargin = [this](platform::wm::NativeWindow) { return storedTop; };
        a.storeTopMargin = [this](platform::wm::NativeWindow, int top) { storedTop = top; };
        return a;
    }
};

}  // namespace fluent::testing
