// Overlay scenarios: a host window with its dimming scrim under a surface.

#include <QPainter>
#include <QWidget>

#include "kit/core/font_icon.h"
#include "kit/core/painting.h"
#include "kit/overlay/overlay_coordinator.h"
#include "tools/kit-shot/kit_shot.h"

namespace {

// Stands in for a dialog: the layer colour with the card stroke and overlay radius.
class Surface : public QWidget, public fluent::FluentElement {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const fluent::ThemeColors& c = themeColors();
        fluent::paintSurface(&painter, QRectF(rect()),
                             {c.bgLayerAlt, c.strokeCard, 1.0, double(radiusTokens().overlay)});
    }
};

class Host : public QWidget {
public:
    Host() {
        setFixedSize(320, 180);
        for (int i = 0; i < 8; ++i) {
            auto* icon = new fluent::FontIcon(QStringLiteral("ic_fluent_star_24_regular"), this);
            icon->setIconSize(24);
            icon->setGeometry(16 + i * 38, 16, 24, 24);
        }
        auto* surface = new Surface;
        m_coordinator = new fluent::overlay::OverlayCoordinator(surface, this);
        m_coordinator->attachToHost(this);
        surface->setGeometry(60, 50, 200, 110);
        m_scrim = m_coordinator->ensureScrim(QStringLiteral("DialogSmokeScrim"));
        m_scrim->show();
        surface->show();
    }
    fluent::overlay::OverlayScrim* m_scrim = nullptr;

protected:
    // The surface is raised only while visible, as an opening overlay does.
    void showEvent(QShowEvent*) override { m_coordinator->raise(); }

private:
    fluent::overlay::OverlayCoordinator* m_coordinator = nullptr;
};

}  // namespace

KIT_SHOT_SCENARIO(overlayScrimModal, "overlay/scrim-dim", "OverlayScrim dimming the host under a surface") {
    return new Host;
}

KIT_SHOT_SCENARIO(overlayScrimHalf, "overlay/scrim-half", "OverlayScrim half way through its fade") {
    auto* host = new Host;
    host->m_scrim->setProgress(0.5);
    return host;
}
