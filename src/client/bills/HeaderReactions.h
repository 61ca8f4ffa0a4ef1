#pragma once

#include <QString>

#include <functional>

class DataSet;
class Field;
class TData;
class TSystemFunctionRight;
class TfrmEemployee;

// Header rules more than one bill kind follows.
namespace HeaderReactions {

// SFKFSID or ZHID changed while the header is edited: the shown names, and
// for a method its default account (a later choice of account stays). True
// when the field was one of the two.
bool SettlementChanged(TData &data,
                       DataSet &header,
                       const Field &field,
                       const QString &methodName,
                       const QString &accountName);

// The supplier or customer list in select mode; on a pick the header goes
// to edit and takes GYSID/aGYSMC or KHID/aKHMC (and the customer's price
// level into PriceLevel where the header has it). True when picked.
bool PickPartner(TData &data, TSystemFunctionRight &rights, DataSet &header, bool customer);

// The employee list in select mode; on a pick the header goes to edit and
// apply writes what the kind takes from the picked employee. True when picked.
bool PickEmployee(TData &data,
                  TSystemFunctionRight &rights,
                  DataSet &header,
                  const std::function<void(const TfrmEemployee &picked)> &apply);

} // namespace HeaderReactions
