#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Writes `bytes` to the file at `path`, all or nothing, through QSaveFile: a file there is replaced
// only once the new one is complete, and a failed write leaves it as it was. A symbolic link at
// `path` is refused rather than followed, since the file it leads to may lie anywhere. Returns
// why the write failed, in words for the person (context "SaveFile"); nothing when it succeeded.
[[nodiscard]] std::optional<QString> saveFile(const QString &path, QByteArrayView bytes);
