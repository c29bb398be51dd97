// kit-shot: renders kit widget scenarios offscreen to PNG, once per theme, with
// animations off and the kit's own fonts.
//
//   kit-shot --list
//   kit-shot [--out DIR] [--theme light|dark|both] [--scale FACTOR] NAME-OR-PATTERN...
//
// Patterns use shell wildcards ("font-icon/*"); "all" renders every scenario.
// Files are DIR/<name with "/" as "_">-<theme>.png. Exit codes: 0 written,
// 1 a file could not be written, 2 bad arguments or no matching scenario.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/fluent_theme_manager.h"
#include "kit/core/focus_visual.h"
#include "kit/core/kit_resources.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "tools/kit-shot/kit_shot.h"

namespace {

// The canvas behind a scenario: the theme's window background.
class ShotFrame : public QWidget, public fluent::FluentElement {
public:
    // Keeps WA_StyledBackground off so the only background is the fill that paintEvent paints.
    ShotFrame() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // solidSurfaceColor is read at paint time, so it follows the theme that render() sets
        // before it builds the frame.
        painter.fillRect(rect(), solidSurfaceColor(true));
    }
};

// The defaults render both themes into the current directory. patterns collects every argument
// that does not start with "--", in command-line order.
struct Options {
    QString outDir = QStringLiteral(".");
    QList<fluent::Theme> themes{fluent::Theme::Light, fluent::Theme::Dark};
    QStringList patterns;
    bool list = false;
};

// Prints the message and the synopsis to stderr and returns 2, so main can exit with the
// bad-arguments code by writing return usage(...).
int usage(const char* message) {
    std::fprintf(stderr,
                 "kit-shot: %s\nusage: kit-shot --list | [--out DIR] [--theme light|dark|both] "
                 "[--scale FACTOR] NAME-OR-PATTERN...\n",
                 message);
    return 2;
}

// Any theme other than Dark maps to "light". The result becomes the last part of the PNG file
// name.
QString themeName(fluent::Theme theme) {
    return theme == fluent::Theme::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The theme is set before build() runs, so widgets that read colours while they are constructed
// get this theme. The unique_ptr deletes the frame, and with it the scenario widget the layout
// reparents into it, when the function returns. It returns false only when the PNG cannot be
// saved.
bool render(const kitshot::Scenario& scenario, fluent::Theme theme, const QString& outDir) {
    fluent::FluentThemeManager::instance().setTheme(theme);
    auto frame = std::make_unique<ShotFrame>();
    auto* layout = new QVBoxLayout(frame.get());
    // Every image gets a 16 px border of window background around the scenario widget.
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(scenario.build());
    // Sizes the frame from the layout's hint. A scenario fixed at 300x340, for example, gives a
    // 332x372 frame before scaling.
    frame->adjustSize();
    frame->show();
    // This single event-loop pass after show runs the zero-delay timers that scenarios queue
    // (focus, popups, chart read-outs) and any pending layout before the grab.
    QCoreApplication::processEvents();
    // grab renders at the device pixel ratio, so --scale 2 doubles the pixel dimensions of the
    // image.
    const QImage image = frame->grab().toImage();
    // The name is copied because replace edits in place. For example, "toggle-switch/on" in the
    // dark theme becomes "toggle-switch_on-dark.png".
    const QString file = QDir(outDir).filePath(QString(scenario.name).replace(u'/', u'_') + u'-' + themeName(theme) +
                                               QStringLiteral(".png"));
    if (!image.save(file, "PNG")) {
        std::fprintf(stderr, "kit-shot: could not write %s\n", qPrintable(file));
        return false;
    }
    // Each written path goes to stdout on its own line. Errors go to stderr.
    std::printf("%s\n", qPrintable(file));
    return true;
}

}  // namespace

// Arguments are parsed before QApplication exists because the environment variables below must be
// set before it is constructed.
int main(int argc, char** argv) {
    Options options;
    QByteArray scale;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        // When an option that needs a value is the last argument, its branch does not match. It
        // then falls through to the startsWith("--") branch and is reported as an unknown option.
        const bool hasValue = i + 1 < argc;
        if (arg == "--list") {
            options.list = true;
        } else if (arg == "--out" && hasValue) {
            options.outDir = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--scale" && hasValue) {
            // The raw bytes are kept and later passed to QT_SCALE_FACTOR unchanged. The check
            // rejects zero, negative numbers and anything that is not a number.
            scale = argv[++i];
            bool ok = false;
            if (scale.toDouble(&ok) <= 0 || !ok) return usage("--scale needs a positive number");
        } else if (arg == "--theme" && hasValue) {
            // "light" or "dark" replaces the theme list, and "both" leaves the list as it already
            // stands.
            const QByteArray t = argv[++i];
            if (t == "light")
                options.themes = {fluent::Theme::Light};
            else if (t == "dark")
                options.themes = {fluent::Theme::Dark};
            else if (t != "both")
                return usage("--theme takes light, dark or both");
        } else if (arg.startsWith("--")) {
            return usage("unknown option");
        } else {
            // Every non-option argument is a pattern, including "all".
            options.patterns << QString::fromLocal8Bit(arg);
        }
    }

    // Offscreen, without entrance effects, at the requested device pixel ratio.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SKIP_VISUAL_TEST", "1");
    // QT_SCALE_FACTOR is set only when --scale was given, just as QT_QPA_PLATFORM is set only when
    // the caller has not set it.
    if (!scale.isEmpty()) qputenv("QT_SCALE_FACTOR", scale);
    // Runs before the QApplication is constructed, together with the environment settings above.
    fluent::prepareHighDpiApplication();
    QApplication app(argc, argv);
    fluent::initializeResources();
    // The application-wide body font is set before any scenario widget exists, so labels and
    // buttons start from it.
    QApplication::setFont(fluent::typographyFont(fluent::typeRampRow(Typography::FontRole::Body)));
    // With motion disabled, widgets draw their final state during render's single event-loop pass
    // instead of a frame in the middle of an animation.
    fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Disabled);
    // The keyboard focus visual, as applications show it (the keyboard-focus scenarios).
    fluent::FocusVisual::install();

    // scenarios() sorts the registry by name, so --list and the rendering of "all" run in
    // alphabetical order.
    const QList<kitshot::Scenario>& all = kitshot::scenarios();
    if (options.list) {
        // Names are left-aligned in a 40-character column, followed by the description.
        for (const auto& s : all) std::printf("%-40s %s\n", qPrintable(s.name), qPrintable(s.description));
        return 0;
    }
    if (options.patterns.isEmpty()) return usage("name a scenario (see --list)");
    QList<const kitshot::Scenario*> chosen;
    for (const QString& pattern : options.patterns) {
        // Shell-style: "*" and "?" also cross the "/" between family and state.
        QString rxText = QRegularExpression::escape(pattern == QLatin1String("all") ? QStringLiteral("*") : pattern);
        // After escaping, the wildcards read "\*" and "\?" and are turned back into ".*" and ".".
        // The anchored pattern "font\-icon\/.*" then matches every name under "font-icon/", even
        // names that contain a further "/".
        rxText.replace(QLatin1String("\\*"), QLatin1String(".*")).replace(QLatin1String("\\?"), QLatin1String("."));
        const QRegularExpression rx(QRegularExpression::anchoredPattern(rxText));
        // matched is tracked per pattern. A pattern that matches nothing exits with 2 before any
        // file is written, even if other patterns matched.
        bool matched = false;
        for (const auto& s : all) {
            if (rx.match(s.name).hasMatch()) {
                matched = true;
                // Pointers into the sorted list stay valid because nothing registers after main
                // starts. A scenario matched by several patterns is rendered once, at the place of
                // its first match.
                if (!chosen.contains(&s)) chosen << &s;
            }
        }
        if (!matched) return usage(qPrintable(QStringLiteral("no scenario matches \"%1\"").arg(pattern)));
    }
    // mkpath creates missing parent directories and succeeds if the directory already exists.
    if (!QDir().mkpath(options.outDir)) {
        std::fprintf(stderr, "kit-shot: could not create %s\n", qPrintable(options.outDir));
        return 1;
    }
    bool ok = true;
    for (const auto* scenario : chosen)
        for (fluent::Theme theme : options.themes) ok = render(*scenario, theme, options.outDir) && ok;
    return ok ? 0 : 1;
}
