#pragma once

#include <QString>

class DBComboBox;
class TData;
class TSystemFunctionRight;

// The dictionary list (a group of Pub_Project) a combo box of the editors
// shows, by the box's name (MZ 民族, KHLY 客户来源, …); empty when none.
QString DictionaryListOf(const QString &comboName);

// Fills the box with the entries of its dictionary list, once, keeping the
// text it shows.
void FillFromDictionary(TData &data, DBComboBox *combo);

// The box "EMPLOYEE": the names of the employees of the departments the user
// may see (the rights' department names), in name order, read again at every
// drop-down, keeping the text it shows.
void FillEmployeeNames(TData &data, TSystemFunctionRight &rights, DBComboBox *combo);

// What a data-aware combo box of the editors lists when it drops down: the
// box "EMPLOYEE" the employees, any other its dictionary list.
void FillEditorComboBox(TData &data, TSystemFunctionRight &rights, DBComboBox *combo);
