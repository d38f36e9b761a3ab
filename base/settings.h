// The program's own settings: the wording of the report banner's notices, the
// support address of the error message, the About dialog's contact lines.
// Kept in one place so that an institution can change them in one edit.
#pragma once

#include <array>
#include <string_view>

namespace vodeza::settings {

inline constexpr std::string_view kSupportEmail = "support@vodeza.example";

inline constexpr std::string_view kContactPhone = "聯絡電話: (02) 2700-0000";
inline constexpr std::string_view kContactEmail = "聯絡信箱: contact@vodeza.example";
inline constexpr std::string_view kSupportPhone = "技術支援: (02) 2700-0001";
inline constexpr std::string_view kSupportEmailLine = "支援信箱: support@vodeza.example";
inline constexpr std::string_view kWebAddress = "https://vodeza.example/";
inline constexpr std::string_view kRightsLine = "2026 VODEZA 開發小組 版權所有";

// The notice lines of the banner, in order of the banner lines 4, 5, 7 to 10,
// 12, 14 to 21 and 23; each is framed to 54 bytes of code page 950.
inline constexpr std::array<std::string_view, 16> kBannerNotices{
    "  設計：VODEZA 開發小組",
    "  單位：VODEZA 測驗分析計畫",
    "  本程式為下列教科書之配套軟體：",
    "    《測驗編製與試題分析實務》",
    "    出版：VODEZA 出版部",
    "    日期：二○二六年十二月",
    "  版權所有，未經授權請勿複製或散布。",
    "  ╔═══════════════════════╗",
    "  ║                法  律  聲  明                ║",
    "  ╚═══════════════════════╝",
    "  本程式之分析結果僅供教學與研究參考，使用者應",
    "  自行判斷其適用性。對於因使用本程式所生之任何",
    "  直接或間接損害，開發者不負任何責任。本程式依",
    "  「現狀」提供，不附帶任何明示或默示之擔保。",
    "  使用本程式即表示您同意上述條款。",
    "                        VODEZA 開發小組  敬啟",
};

}  // namespace vodeza::settings
