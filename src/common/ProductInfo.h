#pragma once

// Identity of the product, shared by the server (version table, registry) and
// the client (About box, version check).
namespace ProductInfo {
inline constexpr char DisplayName[] = "青松进销存";
inline constexpr char Version[] = "1.0.0";
inline constexpr char Code[] = "QS";
// Every account set created by the account-set manager carries this company code.
inline constexpr char CompanyCode[] = "5A3C9E12-7B4F-4C8D-9E21-0F6B3A7D8C14";
inline constexpr int DefaultPort = 211;
} // namespace ProductInfo
