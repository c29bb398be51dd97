/*
 * Maps update failure codes to fixed user-facing texts. It tests for integrity first, then exact
 * codes, then format or invalid codes.
 */
#include "app/updates/update_errors.h"

namespace tovask::updates {

QString errorText(const QString& code) {
    // Order matters: a code naming both integrity and format is an integrity failure.
    if (code.contains(QLatin1String("INTEGRITY")) || code == QLatin1String("UPDATE_HASH_MISMATCH")) {
        return QStringLiteral("文件校验失败，请重新加载。");
    }
    if (code == QLatin1String("UPDATE_NOT_PUBLISHED")) return QStringLiteral("服务器暂未提供可用版本。");
    if (code == QLatin1String("UPDATE_RELEASE_CHANGED")) return QStringLiteral("发布信息已变化，请重新检查更新。");
    if (code == QLatin1String("CONTENT_UNAVAILABLE")) return QStringLiteral("此内容已下架或暂不可用。");
    if (code == QLatin1String("CACHE")) return QStringLiteral("无法保存文件，请检查磁盘空间后重试。");
    if (code == QLatin1String("UNSUPPORTED")) return QStringLiteral("此媒体无法播放，请查看文字说明。");
    // Example: "UPDATE_MANIFEST_INVALID" lands here, but "UPDATE_INTEGRITY_INVALID" was already
    // caught as an integrity failure.
    if (code.contains(QLatin1String("FORMAT")) || code.contains(QLatin1String("INVALID"))) {
        return QStringLiteral("更新信息校验失败，请稍后重试。");
    }
    // Anything unmatched gets the network text, including the empty code and codes such as
    // "CANCELLED" or "BUSY".
    return QStringLiteral("无法连接更新服务器，请检查网络后重试。");
}

}  // namespace tovask::updates
