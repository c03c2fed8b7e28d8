#pragma once
// Language identifiers and the table of languages that translation packages are keyed by.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tvr::languages {

// One value per row of LanguageTable, in row order. ISO_xx is "no language".
enum TLanguageISO639 : uint8_t {
  ISO_xx, ISO_aa, ISO_af, ISO_ak, ISO_an, ISO_as, ISO_av, ISO_ae,
  ISO_ay, ISO_az, ISO_ba, ISO_bm, ISO_bi, ISO_bo, ISO_br, ISO_ca,
  ISO_cs, ISO_ce, ISO_cu, ISO_cv, ISO_kw, ISO_co, ISO_cr, ISO_cy,
  ISO_da, ISO_de, ISO_dv, ISO_dz, ISO_eo, ISO_et, ISO_eu, ISO_fo,
  ISO_fj, ISO_fi, ISO_fr, ISO_fy, ISO_ff, ISO_gd, ISO_ga, ISO_gl,
  ISO_gv, ISO_gn, ISO_gu, ISO_ht, ISO_ha, ISO_sh, ISO_hz, ISO_ho,
  ISO_hr, ISO_hu, ISO_ig, ISO_io, ISO_ii, ISO_iu, ISO_ie, ISO_ia,
  ISO_id, ISO_ik, ISO_is, ISO_it, ISO_jv, ISO_ja, ISO_kl, ISO_kn,
  ISO_ks, ISO_kr, ISO_kk, ISO_km, ISO_ki, ISO_rw, ISO_ky, ISO_kv,
  ISO_kg, ISO_ko, ISO_kj, ISO_ku, ISO_lo, ISO_la, ISO_lv, ISO_li,
  ISO_ln, ISO_lt, ISO_lb, ISO_lu, ISO_lg, ISO_mh, ISO_ml, ISO_mr,
  ISO_mg, ISO_mt, ISO_mo, ISO_mn, ISO_mi, ISO_ms, ISO_my, ISO_na,
  ISO_nv, ISO_nr, ISO_nd, ISO_ng, ISO_ne, ISO_nl, ISO_nn, ISO_nb,
  ISO_no, ISO_ny, ISO_oc, ISO_oj, ISO_or, ISO_om, ISO_os, ISO_pi,
  ISO_pl, ISO_pt, ISO_qu, ISO_rm, ISO_ro, ISO_rn, ISO_ru, ISO_sg,
  ISO_sa, ISO_si, ISO_sk, ISO_sl, ISO_se, ISO_sm, ISO_sn, ISO_sd,
  ISO_so, ISO_st, ISO_es, ISO_sq, ISO_sc, ISO_sr, ISO_ss, ISO_su,
  ISO_sw, ISO_sv, ISO_ty, ISO_ta, ISO_tt, ISO_te, ISO_tg, ISO_tl,
  ISO_th, ISO_ti, ISO_to, ISO_tn, ISO_ts, ISO_tk, ISO_tr, ISO_tw,
  ISO_ug, ISO_uk, ISO_ur, ISO_uz, ISO_ve, ISO_vi, ISO_vo, ISO_wa,
  ISO_wo, ISO_xh, ISO_yi, ISO_za, ISO_zu, ISO_ab, ISO_zh, ISO_ps,
  ISO_am, ISO_ar, ISO_bg, ISO_cn, ISO_mk, ISO_el, ISO_fa, ISO_he,
  ISO_hi, ISO_hy, ISO_en, ISO_ee, ISO_ka, ISO_pa, ISO_bn, ISO_bs,
  ISO_ch, ISO_be, ISO_yo,
};

inline constexpr size_t LanguageCount = 187;
static_assert(ISO_yo + 1 == LanguageCount);
// Values that command lines and the defaults depend on.
static_assert(ISO_de == 25 && ISO_fr == 34 && ISO_ja == 61 && ISO_pt == 113 && ISO_ro == 116);
static_assert(ISO_es == 130 && ISO_zh == 166 && ISO_cn == 171 && ISO_en == 178);

// Two characters, e.g. u"de". Shorter only when made from a shorter text, and then never a valid code.
using ISO639_LanguageCode = std::u16string;

struct TLanguageRow {
  std::u16string_view Code;
  std::u16string_view EnglishName;
  std::u16string_view NativeName;  // empty where none is given
};

extern const std::array<TLanguageRow, LanguageCount> LanguageTable;

// The first two characters of text, case unchanged.
ISO639_LanguageCode CodeFromText(std::u16string_view text);
// The first row whose code equals code exactly; ISO_xx when none does.
TLanguageISO639 LanguageFromCode(std::u16string_view code);
ISO639_LanguageCode LanguageCode(TLanguageISO639 language);
std::u16string_view LanguageEnglishName(TLanguageISO639 language);
std::u16string_view LanguageNativeName(TLanguageISO639 language);

// The language of a locale name such as "de-DE": its first two characters, ASCII letters lowered.
TLanguageISO639 LanguageFromLocaleName(std::u16string_view localeName);

// The language of the user's default locale; ISO_xx when the system cannot tell.
// Windows only (Languages_win.cpp).
TLanguageISO639 GetUserLanguage();

}  // namespace tvr::languages
