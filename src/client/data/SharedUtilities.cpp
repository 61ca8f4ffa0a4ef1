/*
 * Converts values, text and numbers for SQL text and the windows, and holds small helpers for
 * datasets, grid columns, window components and report files. VariantToInt and VariantToText build
 * on VariantToFloat. VariantToFloat, TextToFloat and IsZeroText all parse through readNumber, so
 * they share one notion of a valid number. RoundTo hands its work to NumberFormat::roundTo. Every
 * refusal is a DataError naming the offending text or type.
 */
#include "client/data/SharedUtilities.h"

#include "client/data/DataConnection.h"
#include "client/data/DataSet.h"
#include "client/data/NumberFormat.h"
#include "common/JetDate.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMetaProperty>
#include <QObject>
#include <cmath>
#include <limits>

namespace {

// Declared noreturn, so TextToFloat can end on this call and the QString case of VariantToFloat
// needs no break after it.
[[noreturn]] void notANumber(const QString &text)
{
    throw DataError(QStringLiteral("“%1”不是有效的数字").arg(text));
}

// A number as the C locale writes it, without group separators; nothing for
// any other text (and for "inf" and "nan", which are no amounts).
std::optional<double> readNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok); // C locale, separators refused
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString QuotedSql(const QString &text)
{
    QString quoted = text;
    // "O'Neil" becomes 'O''Neil'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString ShortestDecimal(double value)
{
    if (!std::isfinite(value))
        throw DataError(QStringLiteral("数值超出范围"));
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString ChineseNumeral(const QString &digit)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九");
    // The digit's offset from '1' indexes the numerals: "3" gives index 2, which is "三".
    if (digit.size() == 1 && digit.at(0) >= QLatin1Char('1') && digit.at(0) <= QLatin1Char('9'))
        return numerals.at(digit.at(0).unicode() - '1');
    return QStringLiteral("0");
}

double RoundTo(double value, int digits)
{
    // A negative digit count is clamped to 0, so RoundTo(1.5, -1) rounds to a whole number.
    return NumberFormat::roundTo(value, qMax(0, digits));
}

QString RepeatText(const QString &text, int count)
{
    return count <= 0 ? QString() : text.repeated(count);
}

double VariantToFloat(const QVariant &value)
{
    if (!value.isValid())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: {
        // Only a float or double can be infinite or NaN here; such a value is refused, naming its
        // text.
        const double number = value.toDouble();
        if (!std::isfinite(number))
            notANumber(value.toString());
        return number;
    }
    case QMetaType::QDate:
        return JetDate::fromDate(value.toDate());
    case QMetaType::QDateTime:
        return JetDate::fromDateTime(value.toDateTime());
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return 0;
        // readNumber refuses group separators, so "1,234" is a DataError here, unlike in
        // TextToFloat.
        if (const std::optional<double> number = readNumber(text))
            return *number;
        notANumber(text);
    }
    default:
        break;
    }
    // Reached for any other type, such as a byte array or a list; the error names the type.
    throw DataError(
        QStringLiteral("类型为 %1 的值不能转换为数字").arg(QString::fromLatin1(value.typeName())));
}

int VariantToInt(const QVariant &value)
{
    const double number = VariantToFloat(value);
    // Ties go to the even neighbour. 2.5: below 2 is even, so the result stays 2. 3.5: below 3 is
    // odd, so it becomes 4. -2.5: below is -3, and fmod(-3, 2) is -1, so it becomes -2.
    const double below = std::floor(number);
    const double fraction = number - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0))
        rounded = below + 1;
    // The range is checked after rounding: 2147483647.4 passes, while 2147483647.6 rounds to
    // 2147483648 and is refused.
    if (rounded < double(std::numeric_limits<int>::min())
        || rounded > double(std::numeric_limits<int>::max()))
        throw DataError(QStringLiteral("数值 %1 超出整数的范围").arg(ShortestDecimal(number)));
    return int(rounded);
}

QString VariantToText(const QVariant &value)
{
    return ShortestDecimal(VariantToFloat(value));
}

double TextToFloat(const QString &text)
{
    QString plain = text;
    // Every comma goes, wherever it stands, so "1,2,3" reads as 123.
    plain.remove(QLatin1Char(','));
    if (plain.trimmed().isEmpty())
        return 0;
    if (const std::optional<double> number = readNumber(plain))
        return *number;
    // The error names the text as given, commas included.
    notANumber(text);
}

bool IsZeroText(const QString &text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    if (plain.trimmed().isEmpty())
        return true;
    const std::optional<double> number = readNumber(plain);
    // "0.00" and "-0" count as zero; a text that is no number gives false rather than an error.
    return number && *number == 0;
}

std::optional<QStringList> SplitText(const QString &text, const QString &separator)
{
    if (text.isEmpty() || separator.isEmpty())
        return std::nullopt;
    QStringList pieces = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    // Only one trailing empty piece is dropped: "a//" gives a, "". The size check keeps at least
    // one piece, so "/" gives a single empty piece.
    if (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

QString RemoveCR(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('\r'));
    return result;
}

bool NumericKeyFilter(QChar &key)
{
    const char16_t c = key.unicode();
    // Backspace must pass, or the user could not delete in the edit.
    if (c == u'\b' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'))
        return true;
    // Clearing the key makes the caller drop it.
    key = QChar();
    return false;
}

int FindGridColumn(const QStringList &columnFieldNames, const QString &fieldName)
{
    // Only fieldName is trimmed; the column names are compared as they stand.
    const QString name = fieldName.trimmed();
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < columnFieldNames.size(); ++i) {
        if (columnFieldNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void EnsureField(const QString &fieldName, DataSet *dataSet, FieldKind kind, FieldDataType type)
{
    if (!dataSet)
        throw DataError(QStringLiteral("没有数据集，不能增加字段 %1").arg(fieldName));
    if (dataSet->FindField(fieldName))
        return;
    // The dataset is closed only when a field is added, and it stays closed; the caller must
    // reopen it.
    dataSet->Close();
    if (kind == FieldKind::Lookup) {
        kind = FieldKind::Calculated;
        type = FieldDataType::String;
    }
    Field *field = dataSet->addField(fieldName, type, 0, kind);
    field->SetDisplayLabel(fieldName);
}

void CopyFieldDefinitions(const DataSet *from, DataSet *to)
{
    // A null dataset on either side does nothing and raises no error.
    if (!from || !to)
        return;
    for (const Field *field : from->Fields()) {
        Field *copy = to->addField(field->FieldName(),
                                   field->DataType(),
                                   field->Size(),
                                   field->Kind());
        copy->SetProviderFlags(field->ProviderFlags());
        copy->SetDisplayLabel(field->DisplayLabel());
        copy->SetDisplayFormat(field->DisplayFormat());
        copy->SetEditFormat(field->EditFormat());
        copy->SetReadOnly(field->ReadOnly());
        copy->SetRequired(field->Required());
        copy->SetVisible(field->Visible());
    }
}

bool SetComponentText(QObject *window, const QString &name, const QString &text)
{
    if (!window || name.isEmpty())
        return false;
    // The search covers children at any depth; when several share the name, the first one found is
    // used.
    QObject *component = window->findChild<QObject *>(name);
    if (!component)
        return false;
    const QMetaObject *meta = component->metaObject();
    const int index = meta->indexOfProperty("text");
    // An object without a writable text property gives false before any set is tried.
    if (index < 0 || !meta->property(index).isWritable())
        return false;
    return component->setProperty("text", text);
}

QString ReportTemplateFile(const QString &programFolder, const QString &name)
{
    const QString path = QDir(programFolder)
                             .filePath(QStringLiteral("Reports/") + name + QStringLiteral(".rtm"));
    // A directory of that name also gives an empty result, since only a regular file counts.
    return QFileInfo(path).isFile() ? path : QString();
}
