/*
 * Builds the shared data module. The constructor reads a JSON declaration resource and creates one
 * remote dataset for each declared entry, with its fields, text handlers, calculated-field
 * formulas and data sources. It then chains BeforeOpen preparations onto datasets that need other
 * datasets open first. Windows use the SQL helpers after that. These run statements either on the
 * reusable pool TMP0, TMP1… or on unowned datasets from NewTmpDataSet. Failures come back as a
 * false result or as a thrown DataError. Every dataset uses the connection cn, and the destructor
 * closes the direct child datasets while cn still exists.
 */
#include "client/data/DataModule.h"

#include "client/data/AppConfig.h"
#include "client/data/CalcFormula.h"
#include "client/data/ClientLog.h"
#include "client/data/MessageService.h"
#include "client/data/NumberFormat.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <memory>

namespace {

QJsonObject loadDeclarations()
{
    // The declarations come from a compiled-in Qt resource, not from the program folder.
    QFile file(QStringLiteral(":/clientdata/shared_datasets.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("程序缺少共享数据集的定义"));
    // Invalid JSON gives an empty object, so it fails the format check below instead of yielding a
    // module with no datasets.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value(QStringLiteral("format")).toString() != u"qingsong-datasets")
        throw DataError(QStringLiteral("共享数据集的定义格式不对"));
    return root;
}

// Unknown flag strings are ignored. An empty or missing array gives no provider flags, so the
// field takes no part in the update or the where clause.
ProviderFlags flagsOf(const QJsonArray &flags)
{
    ProviderFlags result;
    for (const QJsonValue &flag : flags) {
        const QString f = flag.toString();
        if (f == u"update")
            result |= pfInUpdate;
        else if (f == u"where")
            result |= pfInWhere;
        else if (f == u"key")
            result |= pfInKey;
    }
    return result;
}

// "lookup" columns ("a…") are joined in by the statement: they come from the
// server like data, with no update flags.
FieldKind kindOf(const QString &kind)
{
    return kind == u"calculated" ? FieldKind::Calculated : FieldKind::Data;
}

// Accepts a declared type name in any letter case. The name as given, the name with a capital
// first letter, "SmallInt" and "DateTime" are each tried, and a candidate counts only if it parses
// and equals the name ignoring case. For example, "smallint" can be matched through the "SmallInt"
// candidate. A name matched by none of them throws DataError naming the dataset and the type.
FieldDataType typeOf(const QString &name, const QString &dataSet)
{
    bool ok = false;
    for (const QString &candidate : {name,
                                     name.left(1).toUpper() + name.mid(1),
                                     QStringLiteral("SmallInt"),
                                     QStringLiteral("DateTime")}) {
        const FieldDataType type = fieldDataTypeFromName(candidate, &ok);
        if (ok && candidate.compare(name, Qt::CaseInsensitive) == 0)
            return type;
    }
    throw DataError(QStringLiteral("数据集 %1 的字段类型“%2”无效").arg(dataSet, name));
}

// The display text of a coded column: the text its value stands for.
QString codeKey(const QVariant &value, FieldDataType type)
{
    if (type == FieldDataType::Boolean)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A double with no fractional part is keyed by its integer text, so a stored 3.0 looks up the
    // code "3".
    if (value.typeId() == QMetaType::Double && value.toDouble() == double(qint64(value.toDouble())))
        return QString::number(qint64(value.toDouble()));
    return value.toString();
}

// Maps the record's status to the word shown in the dialog. Every status other than Inserted or
// Deleted is shown as a modification.
QString recordKind(RecordStatus status)
{
    switch (status) {
    case RecordStatus::Inserted:
        return QStringLiteral("插入");
    case RecordStatus::Deleted:
        return QStringLiteral("删除");
    default:
        return QStringLiteral("修改");
    }
}

QString shown(const QVariant &v)
{
    // Null prints as "<Null>" so that the dialog can tell it apart from an empty string.
    return v.isNull() ? QStringLiteral("<Null>") : v.toString();
}

} // namespace

TData::TData(const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_programFolder(programFolder)
{
    // Datasets must exist before the preparations are installed, because installPreparations finds
    // them by name. Declaration errors throw out of the constructor.
    setObjectName(QStringLiteral("Data"));
    createDataSets();
    installPreparations();
}

TData::~TData()
{
    // The datasets are children; they are closed before the connection goes.
    const auto children = findChildren<DataSet *>(Qt::FindDirectChildrenOnly);
    for (DataSet *d : children)
        d->Close();
}

QString TData::configPath() const
{
    // A new AppConfig is built for each call, so the path always follows the current program
    // folder.
    return AppConfig(m_programFolder).sysConfigPath();
}

DataSet *TData::newRemoteDataSet(const QString &name, const QString &provider)
{
    // Parented to the module, so the destructor's findChildren closes it and Qt deletes it with
    // the module.
    auto *dataSet = new DataSet(this);
    dataSet->setObjectName(name);
    dataSet->SetConnection(&cn);
    dataSet->SetProviderName(provider);
    // Each Open asks the server for PacketSize rows at a time, and later rows arrive as navigation
    // needs them.
    dataSet->SetPacketRecords(PacketSize);
    installUpdateErrorHandler(dataSet);
    return dataSet;
}

void TData::createDataSets()
{
    const QJsonObject root = loadDeclarations();
    for (const QJsonValue &value : root.value(QStringLiteral("datasets")).toArray()) {
        const QJsonObject d = value.toObject();
        const QString name = d.value(QStringLiteral("name")).toString();
        DataSet *dataSet = newRemoteDataSet(name, d.value(QStringLiteral("provider")).toString());
        dataSet->SetCommandText(d.value(QStringLiteral("statement")).toString());

        // The formulas of one dataset are captured by value in its OnCalcFields handler.
        // shared_ptr lets every copy of that handler share each parsed formula.
        std::vector<std::pair<Field *, std::shared_ptr<CalcFormula>>> formulas;
        for (const QJsonValue &fv : d.value(QStringLiteral("fields")).toArray()) {
            const QJsonObject f = fv.toObject();
            // The type is resolved before addField, so an invalid type throws before a half-built
            // field exists.
            const FieldDataType type = typeOf(f.value(QStringLiteral("type")).toString(), name);
            Field *field = dataSet->addField(f.value(QStringLiteral("name")).toString(),
                                             type,
                                             f.value(QStringLiteral("size")).toInt(),
                                             kindOf(f.value(QStringLiteral("kind")).toString()));
            field->SetDisplayLabel(f.value(QStringLiteral("label")).toString());
            field->SetProviderFlags(flagsOf(f.value(QStringLiteral("flags")).toArray()));
            field->SetRequired(f.value(QStringLiteral("required")).toBool());
            // A missing "visible" means visible. The other booleans default to false.
            field->SetVisible(f.value(QStringLiteral("visible")).toBool(true));
            field->SetReadOnly(f.value(QStringLiteral("readOnly")).toBool());
            QString display = f.value(QStringLiteral("displayFormat")).toString();
            // A numeric field declared without a display format shows DefaultNumberFormat,
            // "#,0.##".
            if (field->IsNumeric() && display.isEmpty())
                display = QString::fromLatin1(DefaultNumberFormat);
            field->SetDisplayFormat(display);
            QString edit = f.value(QStringLiteral("editFormat")).toString();
            // For numeric fields the edit format is always the display format without grouping
            // commas, and any declared editFormat is ignored. For example, "#,0.##" edits as
            // "0.##".
            if (field->IsNumeric())
                edit = QString(display).remove(QLatin1Char(','));
            field->SetEditFormat(edit);

            const QJsonObject codes = f.value(QStringLiteral("codes")).toObject();
            const QString suffix = f.value(QStringLiteral("suffix")).toString();
            // Codes take precedence over a suffix. Code keys are lower-cased so that the lookup in
            // the handler ignores case.
            if (!codes.isEmpty()) {
                QHash<QString, QString> texts;
                for (auto it = codes.begin(); it != codes.end(); ++it)
                    texts.insert(it.key().toLower(), it.value().toString());
                // Only the display text is replaced. A Null value shows empty, and so does a value
                // with no code, since QHash::value returns an empty QString for a missing key.
                field->SetOnGetText([texts](Field &f, QString &text, bool displayText) {
                    if (displayText)
                        text = f.IsNull() ? QString()
                                          : texts.value(codeKey(f.Value(), f.DataType()).toLower());
                });
            } else if (!suffix.isEmpty()) {
                // Both display and edit text are number-formatted, with "0.##" when the field has
                // no format. The suffix is appended to the display text only, so 12.5 with suffix
                // " kg" shows "12.5 kg" and edits as "12.5".
                field->SetOnGetText([suffix](Field &f, QString &text, bool displayText) {
                    if (f.IsNull())
                        return;
                    const QString format = displayText ? f.DisplayFormat() : f.EditFormat();
                    text = NumberFormat::formatNumber(f.AsFloat(),
                                                      format.isEmpty() ? QStringLiteral("0.##")
                                                                       : format);
                    if (displayText)
                        text += suffix;
                });
            }
            const QString calc = f.value(QStringLiteral("calc")).toString();
            if (!calc.isEmpty())
                formulas.push_back({field, std::make_shared<CalcFormula>(calc)});
        }
        if (!formulas.empty()) {
            // Formulas run in declaration order, and each reads fields of the record being
            // calculated. A later formula therefore sees the results of earlier ones. A name
            // unknown to the dataset throws DataError from FieldByName.
            dataSet->Events().OnCalcFields = [formulas](DataSet &ds) {
                for (const auto &[field, formula] : formulas) {
                    field->SetValue(formula->evaluate(
                        [&ds](const QString &name) { return ds.FieldByName(name)->Value(); }));
                }
            };
        }
        // Keys are lower-case so that dataSet() ignores case, while m_names keeps the declared
        // spelling and order.
        m_dataSets.insert(name.toLower(), dataSet);
        m_names << name;

        QStringList sourceNames;
        for (const QJsonValue &s : d.value(QStringLiteral("dataSources")).toArray())
            sourceNames << s.toString();
        // The single "dataSource" entry is used only when the "dataSources" array is empty or
        // missing.
        if (sourceNames.isEmpty() && !d.value(QStringLiteral("dataSource")).toString().isEmpty())
            sourceNames << d.value(QStringLiteral("dataSource")).toString();
        for (const QString &sourceName : std::as_const(sourceNames)) {
            auto *source = new DataSource(dataSet, this);
            source->setObjectName(sourceName);
            m_dataSources.insert(sourceName.toLower(), source);
        }
    }
    for (const QJsonValue &s : root.value(QStringLiteral("unboundDataSources")).toArray()) {
        // Unbound data sources are created with no dataset. Windows bind them later.
        auto *source = new DataSource(this);
        source->setObjectName(s.toString());
        m_dataSources.insert(s.toString().toLower(), source);
    }
    Tmp = dataSet(QStringLiteral("Tmp"));
    Tmpf = dataSet(QStringLiteral("Tmpf"));
    Tmpl = dataSet(QStringLiteral("Tmpl"));
    AccountTemp = dataSet(QStringLiteral("AccountTemp"));
    // Checked after every declaration has been processed, so the datasets created so far remain
    // children of the module when this throws.
    if (!Tmp || !Tmpf || !Tmpl || !AccountTemp)
        throw DataError(QStringLiteral("共享数据集的定义中缺少临时数据集"));
}

void TData::installUpdateErrorHandler(DataSet *dataSet)
{
    // Each refused record goes to the update-error dialog; the record stays
    // in the change log, so nothing typed is lost.
    dataSet->Events().OnReconcileError = [](DataSet &ds, const ReconcileError &error) {
        MessageService::UpdateError shownError;
        shownError.dataSet = ds.objectName();
        shownError.kind = recordKind(error.kind);
        shownError.message = error.message;
        // Values are paired with fields by position. When a list is shorter than the field list,
        // only the fields it covers are shown.
        for (int i = 0; i < ds.Fields().size(); ++i) {
            const QString name = ds.Fields().at(i)->FieldName();
            if (i < error.oldValues.size())
                shownError.oldValues << name + QStringLiteral(" = ") + shown(error.oldValues.at(i));
            if (i < error.newValues.size())
                shownError.newValues << name + QStringLiteral(" = ") + shown(error.newValues.at(i));
        }
        MessageService::instance().updateError(shownError);
        return ReconcileAction::Skip;
    };
}

void TData::installPreparations()
{
    // Names with no dataset are ignored, and an open dataset is left as it is.
    auto openIfClosed = [this](const QString &name) {
        if (DataSet *d = dataSet(name); d && !d->Active())
            d->Open();
    };
    // The command text of Zh is replaced on every call, but Zh is opened only when closed. An
    // already open Zh keeps the rows it read with its earlier text.
    auto prepareAccounts = [this](DataSet &) {
        DataSet *zh = dataSet(QStringLiteral("Zh"));
        zh->SetCommandText(QStringLiteral("select  *, '现金类'  as aYHL  from ZH order by MC"));
        if (!zh->Active())
            zh->Open();
    };
    // The new preparation runs before any BeforeOpen handler already installed, so chaining twice
    // keeps both handlers, with the most recent running first.
    auto chain = [](DataSet *d, DataSetNotifyEvent before) {
        DataSetNotifyEvent existing = d->Events().BeforeOpen;
        d->Events().BeforeOpen = [existing, before](DataSet &ds) {
            before(ds);
            if (existing)
                existing(ds);
        };
    };
    chain(dataSet(QStringLiteral("Sfkfs")), prepareAccounts);
    chain(dataSet(QStringLiteral("Yhckqk")), prepareAccounts);
    chain(dataSet(QStringLiteral("Qtkcbdzb")), [openIfClosed](DataSet &) {
        openIfClosed(QStringLiteral("Ck"));
        openIfClosed(QStringLiteral("Qtkcbdlx"));
    });
    // Opening Fykzzb or Qtsrzb opens Sfkfs, and that in turn runs the prepareAccounts handler
    // chained onto Sfkfs. So opening Fykzzb opens Zh, then Sfkfs, then Fykzzb itself.
    for (const char *name : {"Fykzzb", "Qtsrzb"})
        chain(dataSet(QString::fromLatin1(name)),
              [openIfClosed](DataSet &) { openIfClosed(QStringLiteral("Sfkfs")); });
}

DataSet *TData::dataSet(const QString &name) const
{
    // Returns null for an unknown name, since QHash::value returns a default pointer.
    return m_dataSets.value(name.toLower());
}

DataSource *TData::dataSource(const QString &name) const
{
    return m_dataSources.value(name.toLower());
}

QStringList TData::dataSetNames() const
{
    return m_names;
}

bool TData::ConnectServer(SocketConnection *connection)
{
    // A null connection fails without showing any message.
    if (!connection)
        return false;
    const AppConfig config(m_programFolder);
    // When the system configuration file does not exist yet, this computer's host name is written
    // through AppConfig. An empty host name is treated as an error.
    if (!config.sysConfigExists()) {
        const QString computer = QSysInfo::machineHostName();
        if (computer.isEmpty())
            throw DataError(QStringLiteral("无法取得本机的计算机名"));
        AppConfig(m_programFolder).writeComputerName(computer);
    }
    connection->SetHost(config.hostName());
    connection->SetPort(quint16(config.port()));
    // Closing first makes an already open connection reconnect with the host and port just set.
    connection->Close();
    try {
        if (connection->Host().isEmpty())
            throw DataError(QStringLiteral("没有服务器地址"));
        connection->Open();
    } catch (const DataError &) {
        MessageService::instance().show(
            {QStringLiteral("找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！"),
             QStringLiteral("提示"),
             MessageService::Icon::Error,
             {MessageService::Button::Ok}});
        return false;
    }
    // Open returned without an error but the connection is still down. It is closed so that the
    // next attempt starts clean.
    if (!connection->Connected()) {
        connection->Close();
        MessageService::instance().show({QStringLiteral("连接服务器错误！"),
                                         QStringLiteral("提示"),
                                         MessageService::Icon::Error,
                                         {MessageService::Button::Ok}});
        return false;
    }
    return true;
}

DataSet *TData::GetTmpDataSet()
{
    // Returns the first pool dataset that is not Active, and the pool only grows. If TMP0 and TMP1
    // are open, index reaches 2, which equals the pool size, so TMP2 is created. Nothing marks the
    // result as taken: a caller that does not open it gets the same dataset back on its next
    // request.
    qsizetype index = 0;
    while (index < m_pool.size() && m_pool.at(index)->Active())
        ++index;
    if (index == m_pool.size()) {
        DataSet *created = new DataSet(this);
        created->setObjectName(QStringLiteral("TMP") + QString::number(index));
        created->SetConnection(&cn);
        // Pool datasets use the same provider as Tmp.
        created->SetProviderName(Tmp->ProviderName());
        m_pool.append(created);
    }
    return m_pool.at(index);
}

bool TData::OpenSQL(DataSet *dataSet, const QString &sql, bool open)
{
    try {
        // Closing first drops any earlier rows and server cursor, so the dataset can be reused for
        // another statement.
        dataSet->Close();
        dataSet->SetCommandText(sql);
        if (open)
            dataSet->Open();
        else
            dataSet->Execute();
        return true;
    } catch (const DataError &error) {
        // The caller only learns that it failed; the log keeps why.
        qCWarning(lcClient).noquote()
            << QStringLiteral("%1 失败（数据集 %2）：%3；语句：%4")
                   .arg(open ? QStringLiteral("打开") : QStringLiteral("执行"),
                        dataSet->objectName(),
                        error.message(),
                        sql.simplified());
        dataSet->Close();
        return false;
    } catch (const AbortError &) {
        dataSet->Close();
        return false;
    }
}

bool TData::ExecSQL(const QString &sql)
{
    DataSet *scratch = GetTmpDataSet();
    const bool ok = OpenSQL(scratch, sql, false);
    // Execute leaves the scratch dataset closed, and closing it again keeps that pool entry free
    // for the next caller.
    scratch->Close();
    return ok;
}

void TData::ExecSQLQuiet(const QString &sql, DataSet *dataSet)
{
    // The success result is discarded, so a failure shows up only in the client log.
    OpenSQL(dataSet, sql, false);
}

bool TData::AssignFieldsFromSQL(const QString &sql,
                                DataSet *target,
                                const QString &fieldList,
                                bool clear)
{
    // Every target field is found before anything is assigned, so a list
    // that does not fit the target or the statement changes nothing.
    QVector<Field *> fields;
    // Empty parts are skipped and names are trimmed, so "a; b;" names two fields. FieldByName
    // throws for an unknown name before any statement is sent.
    for (const QString &name : fieldList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields << target->FieldByName(name.trimmed());

    DataSet *scratch = GetTmpDataSet();
    scratch->Close();
    scratch->SetCommandText(sql);
    // Unlike OpenSQL, errors from opening the statement propagate as exceptions.
    scratch->Open();
    // Extra columns are ignored. Only fewer columns than fields is an error.
    if (scratch->Fields().size() < fields.size()) {
        const qsizetype columns = scratch->Fields().size();
        scratch->Close();
        throw DataError(QStringLiteral("语句只返回 %1 列，少于要填的 %2 个字段（%3）")
                            .arg(columns)
                            .arg(fields.size())
                            .arg(fieldList));
    }
    // The target enters Edit only once and stays there for the remaining fields. Edit on an empty
    // target starts an insert instead.
    auto editTarget = [target] {
        if (target->State() != DataSetState::Edit && target->State() != DataSetState::Insert)
            target->Edit();
    };
    // With clear set, numeric fields become 0 and string or memo fields become empty. Fields of
    // other types keep their values.
    if (scratch->IsEmpty()) {
        scratch->Close();
        if (clear) {
            for (Field *field : std::as_const(fields)) {
                editTarget();
                if (field->IsNumeric())
                    field->SetValue(0);
                else if (field->DataType() == FieldDataType::String
                         || field->DataType() == FieldDataType::Memo)
                    field->SetValue(QString());
            }
        }
        return false;
    }
    // The values are copied out before Close, because closing discards the scratch dataset's rows.
    QVector<QVariant> values;
    for (int i = 0; i < fields.size(); ++i)
        values << scratch->Fields().at(i)->Value();
    scratch->Close();
    for (int i = 0; i < fields.size(); ++i) {
        editTarget();
        fields.at(i)->SetValue(values.at(i));
    }
    return true;
}

int TData::NextKeyValue(const QString &table)
{
    // Table pub_ItemType numbers its rows by ItemType, and every other table by ID.
    const QString key = table == u"pub_ItemType" ? QStringLiteral("ItemType")
                                                 : QStringLiteral("ID");
    // The scratch dataset is unowned, so unique_ptr deletes it on every path, including when Open
    // throws.
    std::unique_ptr<DataSet> scratch(NewTmpDataSet(Tmp));
    scratch->SetCommandText(QStringLiteral("select Max(%1)+1 from %2").arg(key, table));
    scratch->Open();
    const QVariant value = scratch->IsEmpty() ? QVariant() : scratch->Fields().at(0)->Value();
    // An empty table makes Max null, which gives 1. If the largest ID is 41, the result is 42.
    return value.isNull() ? 1 : value.toInt();
}

DataSet *TData::NewTmpDataSet(DataSet *like)
{
    auto *dataSet = new DataSet();
    // Uses the connection of like when like is given and has one, and cn otherwise. A null like is
    // allowed.
    dataSet->SetConnection(like && like->Connection() ? like->Connection() : &cn);
    dataSet->SetProviderName(QStringLiteral("pTmp"));
    return dataSet;
}

QDateTime TData::GetServerDate()
{
    return cn.GetServerDate();
}

QDateTime TData::GetServerDateTime()
{
    return cn.GetServerDateTime();
}

bool TData::ConnectAct(QString &accountNo)
{
    return cn.ConnectAct(accountNo);
}
