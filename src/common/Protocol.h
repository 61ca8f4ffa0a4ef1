/*
 * Fixes the operation names and message keys both sides use as compile-time Latin-1 views, so each
 * name is spelled in one place. Op holds the names of operations. Key holds the map keys of the
 * envelope, of operation arguments and results, of column metadata and of change-log records.
 * LoginRefusal and RecordKind hold fixed values carried for a refused login and for a change-log
 * record.
 */
#pragma once

#include <QLatin1StringView>

// Names of the operations and message keys of the client-server protocol.
// A request is {op, id, args}; its reply is {id, ok, result} or {id, ok:false, error}.
namespace Protocol {

namespace Op {
inline constexpr QLatin1StringView Open("open");
inline constexpr QLatin1StringView Fetch("fetch");
inline constexpr QLatin1StringView Close("close");
inline constexpr QLatin1StringView Execute("execute");
inline constexpr QLatin1StringView Apply("apply");
inline constexpr QLatin1StringView Begin("begin");
inline constexpr QLatin1StringView Commit("commit");
inline constexpr QLatin1StringView Rollback("rollback");
// Most names are lowercase, but GetServerDate, GetServerDateTime and ConnectAct keep their mixed
// case and changePassword is camel case. Keys are matched as written (readRowsReply compares them
// with ==), so the exact text matters.
inline constexpr QLatin1StringView GetServerDate("GetServerDate");
inline constexpr QLatin1StringView GetServerDateTime("GetServerDateTime");
inline constexpr QLatin1StringView ConnectAct("ConnectAct");
inline constexpr QLatin1StringView Ping("ping");
inline constexpr QLatin1StringView Login("login");
inline constexpr QLatin1StringView ChangePassword("changePassword");
} // namespace Op

namespace Key {
// The envelope keys: encodeRowsReply writes id, ok and result, in that order.
inline constexpr QLatin1StringView Op("op");
inline constexpr QLatin1StringView Id("id");
inline constexpr QLatin1StringView Args("args");
inline constexpr QLatin1StringView Ok("ok");
inline constexpr QLatin1StringView Result("result");
inline constexpr QLatin1StringView Error("error");

inline constexpr QLatin1StringView Provider("provider");
inline constexpr QLatin1StringView Command("command");
inline constexpr QLatin1StringView PacketSize("packetSize");
inline constexpr QLatin1StringView Cursor("cursor");
inline constexpr QLatin1StringView Columns("columns");
// encodeRowsReply writes the rows array under this key as the last entry of the result map.
// readRowsReply reads it cell by cell instead of whole.
inline constexpr QLatin1StringView Rows("rows");
inline constexpr QLatin1StringView Eof("eof");
inline constexpr QLatin1StringView RowsAffected("rowsAffected");
inline constexpr QLatin1StringView MaxErrors("maxErrors");
inline constexpr QLatin1StringView Fields("fields");
inline constexpr QLatin1StringView Records("records");
inline constexpr QLatin1StringView ErrorCount("errorCount");
inline constexpr QLatin1StringView Errors("errors");
inline constexpr QLatin1StringView Applied("applied");
inline constexpr QLatin1StringView Index("index");
inline constexpr QLatin1StringView Message("message");
inline constexpr QLatin1StringView AccountNo("accountNo");
inline constexpr QLatin1StringView Refused("refused");
inline constexpr QLatin1StringView Value("value");
inline constexpr QLatin1StringView UserCode("userCode");
inline constexpr QLatin1StringView Password("password");
inline constexpr QLatin1StringView NewPassword("newPassword");
inline constexpr QLatin1StringView User("user");
inline constexpr QLatin1StringView Users("users");
inline constexpr QLatin1StringView Reason("reason");

// Column metadata
inline constexpr QLatin1StringView Name("name");
inline constexpr QLatin1StringView Type("type");
inline constexpr QLatin1StringView Size("size");
inline constexpr QLatin1StringView ReadOnly("readOnly");
inline constexpr QLatin1StringView Table("table");
// The constant's name differs from its wire text, which is "key".
inline constexpr QLatin1StringView IsKey("key");

// Change-log records
inline constexpr QLatin1StringView Kind("kind");
inline constexpr QLatin1StringView New("new");
inline constexpr QLatin1StringView Old("old");
inline constexpr QLatin1StringView Update("update");
inline constexpr QLatin1StringView Where("where");
} // namespace Key

// Why a login was refused.
namespace LoginRefusal {
// These are values, not keys, and some share text with keys: LoginRefusal::Password and
// Key::Password are both "password".
inline constexpr QLatin1StringView Account("account");
inline constexpr QLatin1StringView Code("code");
inline constexpr QLatin1StringView Password("password");
} // namespace LoginRefusal

namespace RecordKind {
// Change-log record kinds are also values. The kind Modify is spelled "modify", while the key
// Update is "update".
inline constexpr QLatin1StringView Insert("insert");
inline constexpr QLatin1StringView Modify("modify");
inline constexpr QLatin1StringView Delete("delete");
} // namespace RecordKind

} // namespace Protocol
