#pragma once

#include <QString>

// What Jet says of a value a column cannot take, alike whether the generator
// sees it in the statement or jet_fits and jet_yesno meet it in the data.
namespace Jet {

inline QString columnTooSmallMessage(const QString &column, qint64 size, qint64 length)
{
    return QStringLiteral("字段“%1”太小：最多容纳 %2 个字符，要写入的内容有 %3 个字符")
        .arg(column)
        .arg(size)
        .arg(length);
}

inline QString yesNoNullMessage(const QString &column)
{
    return QStringLiteral("是/否字段“%1”不能为 Null：只能写入 True 或 False").arg(column);
}

} // namespace Jet
