/*
 * Shows one release picture in a label. The constructor sets placeholder text; loadFile accepts
 * only a file matching the record's declared format and size and decodes it at most kMaxDecodeSide
 * pixels on a side. relayout runs on every resize: it sets the height from the record's width and
 * height and scales the decoded pixmap into the label.
 */
#include "app/updates/dialog/aspect_image.h"

#include <QImageReader>
#include <QResizeEvent>

namespace tovask::updates {
namespace {

constexpr int kMaxDecodeSide = 1600;
constexpr int kMinHeight = 40;

}  // namespace

AspectImage::AspectImage(const QJsonObject& record, QWidget* parent) : QLabel(parent), m_record(record) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setText(QStringLiteral("图片待加载"));
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

AspectImage::~AspectImage() = default;

QSize AspectImage::decodeSize(const QSize& declared) {
    // QSize::scaled fits in both directions: 3200×1800 becomes 1600×900, and 800×600 becomes
    // 1600×1200.
    return declared.scaled(QSize(kMaxDecodeSide, kMaxDecodeSide), Qt::KeepAspectRatio);
}

void AspectImage::loadFile(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // A record without width or height gives 0, which no real image matches, so such a record
    // always fails the check.
    const QSize expected(m_record.value(QLatin1String("width")).toInt(),
                         m_record.value(QLatin1String("height")).toInt());
    // The format comes from the file's content, not its extension, and the header size is checked
    // before any pixels are decoded.
    if (reader.format() != "webp" || reader.size() != expected) {
        setText(QStringLiteral("图片校验失败"));
        return;
    }
    reader.setScaledSize(decodeSize(expected));
    m_source = QPixmap::fromImage(reader.read());
    if (m_source.isNull()) {
        setText(QStringLiteral("图片无法显示"));
        return;
    }
    relayout();
}

void AspectImage::relayout() {
    // Uses the declared ratio, not the decoded one, so the height is right before any file
    // arrives. For example, 600/1200 gives 0.5, and a width of 500 gives a height of 250, never
    // below 40. The max guards against a width of 0.
    const double ratio = m_record.value(QLatin1String("height")).toInt() /
                         std::max(1.0, static_cast<double>(m_record.value(QLatin1String("width")).toInt()));
    setFixedHeight(std::max(kMinHeight, static_cast<int>(width() * ratio)));
    if (!m_source.isNull()) setPixmap(m_source.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void AspectImage::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    relayout();
}

}  // namespace tovask::updates
