// The built-in OLED icon names, in id order.
#include "Oru/DevireController/Features/IconHelper.h"

#include <iterator>

namespace Oru::DevireController::Features {

namespace {
// Two names a line: an icon and its selected form, with the even id.
constexpr const char* Names[] = {
    "empty", "empty_Selected", // 0
    "BLACK", "WHITE", // 2
    "TOP", "TOP_Selected", // 4
    "BOTTOM", "BOTTOM_Selected", // 6
    "A_bottom", "A_bottom_Selected", // 8
    "A_top", "A_top_Selected", // 10
    "B_bottom", "B_bottom_Selected", // 12
    "B_top", "B_top_Selected", // 14
    "C_bottom", "C_bottom_Selected", // 16
    "C_top", "C_top_Selected", // 18
    "D_bottom", "D_bottom_Selected", // 20
    "D_top", "D_top_Selected", // 22
    "E_bottom", "E_bottom_Selected", // 24
    "E_top", "E_top_Selected", // 26
    "F_bottom", "F_bottom_Selected", // 28
    "F_top", "F_top_Selected", // 30
    "G_bottom", "G_bottom_Selected", // 32
    "G_top", "G_top_Selected", // 34
    "H_bottom", "H_bottom_Selected", // 36
    "H_top", "H_top_Selected", // 38
    "Empty", "Empty_Selected", // 40
    "ALL", "ALL_Selected", // 42
    "ARCHIVE", "ARCHIVE_Selected", // 44
    "BROWSE", "BROWSE_Selected", // 46
    "CAM_A", "CAM_A_Selected", // 48
    "CAM_B", "CAM_B_Selected", // 50
    "CAM_C", "CAM_C_Selected", // 52
    "CAM_D", "CAM_D_Selected", // 54
    "CAM_E", "CAM_E_Selected", // 56
    "CAM_F", "CAM_F_Selected", // 58
    "CAM_G", "CAM_G_Selected", // 60
    "CAM_H", "CAM_H_Selected", // 62
    "CAM_I", "CAM_I_Selected", // 64
    "CAM_J", "CAM_J_Selected", // 66
    "CAM_K", "CAM_K_Selected", // 68
    "CAM_L", "CAM_L_Selected", // 70
    "E_E", "E_E_Selected", // 72
    "FAST_JOG", "FAST_JOG_Selected", // 74
    "GOTO_IN", "GOTO_IN_Selected", // 76
    "GOTO_OUT", "GOTO_OUT_Selected", // 78
    "GOTO_TC", "GOTO_TC_Selected", // 80
    "IN", "IN_Selected", // 82
    "INSERT", "INSERT_Selected", // 84
    "LAST_CUE", "LAST_CUE_Selected", // 86
    "LEVER", "LEVER_Selected", // 88
    "LOCAL", "LOCAL_Selected", // 90
    "LOG_PT", "LOG_PT_Selected", // 92
    "LOOP", "LOOP_Selected", // 94
    "MARK", "MARK_Selected", // 96
    "MIX", "MIX_Selected", // 98
    "MRV", "MRV_Selected", // 100
    "MULTI_PGM", "MULTI_PGM_Selected", // 102
    "NETWORK", "NETWORK_Selected", // 104
    "NEXT_PAGE", "NEXT_PAGE_Selected", // 106
    "OSD", "OSD_Selected", // 108
    "OUT", "OUT_Selected", // 110
    "PAGE", "PAGE_Selected", // 112
    "PGM1", "PGM1_Selected", // 114
    "PGM2", "PGM2_Selected", // 116
    "PGM3", "PGM3_Selected", // 118
    "PGM4", "PGM4_Selected", // 120
    "PGM5", "PGM5_Selected", // 122
    "PGM", "PGM_Selected", // 124
    "PGM_SPD", "PGM_SPD_Selected", // 126
    "PGM_PRV", "PGM_PRV_Selected", // 128
    "PLAY", "PLAY_Selected", // 130
    "PLAYLIST", "PLAYLIST_Selected", // 132
    "POSTROLL", "POSTROLL_Selected", // 134
    "PREF", "PREF_Selected", // 136
    "PREV_PAGE", "PREV_PAGE_Selected", // 138
    "PRV", "PRV_Selected", // 140
    "RECORD", "RECORD_Selected", // 142
    "RETURN", "RETURN_Selected", // 144
    "RST_CAM", "RST_CAM_Selected", // 146
    "SEARCH", "SEARCH_Selected", // 148
    "SORT_TC", "SORT_TC_Selected", // 150
    "SW_TO_IN", "SW_TO_IN_Selected", // 152
    "SYNC_PRV", "SYNC_PRV_Selected", // 154
    "TAKE", "TAKE_Selected", // 156
    "FIRST", "FIRST_Selected", // 158
    "SYNC_TO", "SYNC_TO_Selected", // 160
    "SHOTBOX", "SHOTBOX_Selected", // 162
    "TRAINS", "TRAINS_Selected", // 164
    "RECALL", "RECALL_Selected", // 166
    "ADD_TO_SB", "ADD_TO_SB_Selected", // 168
    "DELETE", "DELETE_Selected", // 170
    "EDIT_ALL", "EDIT_ALL_Selected", // 172
    "EFFECT", "EFFECT_Selected", // 174
    "FX_DUR", "FX_DUR_Selected", // 176
    "SPEED", "SPEED_Selected", // 178
    "SEARCH_TC", "SEARCH_TC_Selected", // 180
    "METADATA", "METADATA_Selected", // 182
    "SKIP", "SKIP_Selected", // 184
    "NEXT", "NEXT_Selected", // 186
    "FILMFX", "FILMFX_Selected", // 188
    "AUXCLIP", "AUXCLIP_Selected", // 190
    "A_01", "A_01_Selected", // 192
    "A_03", "A_03_Selected", // 194
    "B_06", "B_06_Selected", // 196
    "D_04", "D_04_Selected", // 198
    "F_01", "F_01_Selected", // 200
    "FREEZE_PT", "FREEZE_PT_Selected", // 202
    "PL_VIEW", "PL_VIEW_Selected", // 204
    "SEC_CTRL", "SEC_CTRL_Selected", // 206
    "TAKE_FX", "TAKE_FX_Selected", // 208
    "VAR_MAX", "VAR_MAX_Selected", // 210
};
// The array takes its length from its initialisers, so a name added or dropped without changing
// Count stops the build. The last line starts at 210 and holds ids 210 and 211, which gives 212
// names. Only the number is checked, not the order: an id is simply a position in the table, so a
// new pair belongs at the end, with Count raised by two. A pair inserted before "CAM_A" would move
// that icon from 48 to 50 and shift every later id with it.
static_assert(std::size(Names) == IconHelper::Count, "one name per built-in icon");
} // namespace

// The result is never null and points to a string literal, so it stays valid for the whole run and
// the caller must not free it. The table is constant, so calls from several threads need no lock.
// Names are case-sensitive: id 0 gives "empty" while id 40 gives "Empty".
const char* IconHelper::GetString(unsigned int id)
{
    // The range test has to come before the table access. Id 49 gives "CAM_A_Selected", 211 gives
    // "VAR_MAX_Selected" and 212 is the first to give the empty text. Since the id is unsigned, a
    // negative number passed by a caller arrives as a very large one, so this single comparison
    // covers both ends.
    return id < IconHelper::Count ? Names[id] : "";
}

} // namespace Oru::DevireController::Features
