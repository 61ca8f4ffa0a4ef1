#pragma once

#include <QString>

class DBComboBox;
class TData;

// The dictionary list (a group of Pub_Project) a combo box of the editors
// shows, by the box's name (MZ 民族, KHLY 客户来源, …); empty when none.
QString DictionaryListOf(const QString &comboName);

// Fills the box with the entries of its dictionary list, once, keeping the
// text it shows.
void FillFromDictionary(TData &data, DBComboBox *combo);
