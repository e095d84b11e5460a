#pragma once

#include <span>
#include <string_view>

namespace kvt {

// The tables that handlers read through the generic query of the store. Each
// column is named after the packet key it travels under (lower case in the
// store, upper case in records), so a row becomes a reply record as it is.
enum class Table {
  Customer,
  Operator,
  OperatorRight,
  Account,
  InnerAccount,
  Payee,
  Branch,
  BankParam,
  Country,
  Province,
  City,
  Currency,
  SysParam,
  Text,
  Holiday,
  Workflow,
  Plan,
  PlanItem,
  Agreement,
  AccountType,
  ControlRecord,
  Business,
  BusinessEvent,
  PrintLog,
  AccountConfig,
  Attachment,
  BankRule,
  DirectLinkChange,
  VoucherPrint,
  VoucherPrintLog,
  VoucherStock,
};

struct TableSchema {
  Table table;
  std::string_view name;          // SQL table name
  std::span<const std::string_view> columns;
  std::string_view ownerColumn;   // customer number column for group scope; empty: shared data
  std::string_view defaultOrder;  // columns, comma separated
};

const TableSchema& SchemaOf(Table table);
std::span<const TableSchema> AllTables();
// The table of that SQL name, or nullptr.
const TableSchema* FindTable(std::string_view name);
bool HasColumn(const TableSchema& schema, std::string_view column);

}  // namespace kvt
