/*
 * Keeps the program's texts in English and Czech in one constant table and looks them up by key.
 * The table is turned into one map per language, and tr searches the map of the language asked
 * for, then the English one, and at last gives back the key itself. Codes from outside go through
 * normalizeLang and languageCode first, because the lookup knows only the exact codes "en" and
 * "cs". Texts with verbs such as "%s" come back unfilled, and the caller completes them with
 * fillFormat.
 */
#include "catalog/i18n.h"

#include <functional>
#include <map>

namespace kv::catalog {

namespace {

using TextMap = std::map<std::string, std::string, std::less<>>;

// The catalog in catalog order. The last rows were added later: the caption of the
// builds whose device card shows an operating system other than Windows, the copy
// button's tooltip, the memory card's note when only the total is known, the support
// card's notices about the configuration, the notice of a ticket that no mail program
// took, the names screen readers say, and the texts of the ping rows' history.
constexpr CatalogEntry kCatalog[] = {
    {"app_title", "Kelvora", "Kelvora"},
    {"device_title", "Device Information", "Informace o zařízení"},
    {"device_hostname_key", "Hostname:", "Počítač:"},
    {"device_windows_key", "Windows:", "Windows:"},
    {"device_manufacturer_key", "Manufacturer:", "Výrobce:"},
    {"device_model_key", "Model:", "Model:"},
    {"device_serial_key", "S/N:", "S/N:"},
    {"support_title", "Technical Support", "Technická podpora"},
    {"support_provider", "Provider: %s", "Poskytovatel: %s"},
    {"support_phone", "Phone: %s", "Telefon: %s"},
    {"support_ticket", "Create ticket", "Založit tiket"},
    {"support_self_service", "Self-service portal", "Samoobslužný portál"},
    {"diag_title", "Support Diagnostics", "Diagnostika"},
    {"diag_status_collecting", "Collecting data…", "Zjišťuji stav…"},
    {"diag_status_green", "All systems operational", "Vše v pořádku"},
    {"diag_status_yellow", "Minor issues detected", "Drobné problémy"},
    {"diag_status_red", "Network problems detected", "Zjištěny problémy se sítí"},
    {"diag_identity_title", "Identity", "Identita"},
    {"diag_identity_user", "User: %s", "Uživatel: %s"},
    {"diag_identity_domain_join", "Domain joined: %t", "V doméně: %t"},
    {"diag_identity_domain", "Domain: %s", "Doména: %s"},
    {"diag_identity_dc", "DC: %s", "DC: %s"},
    {"diag_identity_dc_resolve", "DC: resolving…", "DC: zjišťuji…"},
    {"diag_identity_dc_unreach", "unreachable", "nedosažitelný"},
    {"diag_identity_azuread", "Microsoft login: %s", "Microsoft přihlášení: %s"},
    {"diag_identity_azuread_resolve", "Microsoft login: resolving…",
     "Microsoft přihlášení: zjišťuji…"},
    {"diag_identity_azuread_unreach", "unreachable", "nedosažitelný"},
    {"diag_network_title", "Network", "Síť"},
    {"diag_outbound_key", "Outbound IP:", "Odchozí IP:"},
    {"diag_outbound_error", "error (%v)", "chyba (%v)"},
    {"diag_conn_key", "Connection:", "Připojení:"},
    {"diag_resolving", "resolving…", "zjišťuji…"},
    {"diag_ping_title", "Ping Monitoring", "Sledování odezvy"},
    {"diag_ping_not_detected", "not detected", "nedetekováno"},
    {"diag_ping_err", "error", "chyba"},
    {"diag_ping_no_resp", "no response", "bez odezvy"},
    {"diag_dns_title", "DNS Diagnostics", "DNS diagnostika"},
    {"diag_dns_servers_resolve", "resolving…", "zjišťuji…"},
    {"diag_dns_servers_none", "not detected", "nenalezeny"},
    {"diag_dns_servers_prefix", "Servers: ", "Servery: "},
    {"diag_dns_server_item", "%s (%s)", "%s (%s)"},
    {"diag_dns_host_item", "%s: %s", "%s: %s"},
    {"hwconfig_button", "Show Configuration", "Zobrazit konfiguraci"},
    {"hwconfig_title", "Hardware & Network Configuration", "Konfigurace hardware a sítě"},
    {"hwconfig_loading", "Loading hardware information…", "Načítám informace o hardware…"},
    {"hwconfig_refresh", "Refresh", "Obnovit"},
    {"hwconfig_cpu_title", "Processor (CPU)", "Procesor (CPU)"},
    {"hwconfig_cpu_name", "Processor:", "Procesor:"},
    {"hwconfig_cpu_manufacturer", "Manufacturer:", "Výrobce:"},
    {"hwconfig_cpu_cores", "Physical Cores:", "Fyzická jádra:"},
    {"hwconfig_cpu_logical", "Logical Processors:", "Logické procesory:"},
    {"hwconfig_cpu_enabled_cores", "Enabled Cores:", "Aktivní jádra:"},
    {"hwconfig_cpu_perf_eff_cores",
     "Performance / Efficiency cores:", "Výkonnostní / efektivní jádra:"},
    {"hwconfig_cpu_multithreading", "Multithreading (HT/SMT):", "Multithreading (HT/SMT):"},
    {"hwconfig_cpu_virtualization", "Virtualization (VT-x/AMD-V):", "Virtualizace (VT-x/AMD-V):"},
    {"hwconfig_cpu_max_clock", "Max Clock Speed:", "Max. frekvence:"},
    {"hwconfig_cpu_current_clock", "Current Clock Speed:", "Aktuální frekvence:"},
    {"hwconfig_cpu_error", "Error reading CPU info: %v", "Chyba načítání informací o CPU: %v"},
    {"hwconfig_mem_title", "Memory (RAM)", "Paměť (RAM)"},
    {"hwconfig_mem_total", "Total Capacity:", "Celková kapacita:"},
    {"hwconfig_mem_slots_total", "Total Slots:", "Celkem slotů:"},
    {"hwconfig_mem_slots_used", "Used Slots:", "Obsazených slotů:"},
    {"hwconfig_mem_slots_free", "Free Slots:", "Volných slotů:"},
    {"hwconfig_mem_module_title", "Module %d — %s", "Modul %d — %s"},
    {"hwconfig_mem_module_capacity", "Capacity:", "Kapacita:"},
    {"hwconfig_mem_module_type", "Type:", "Typ:"},
    {"hwconfig_mem_module_speed", "Speed:", "Rychlost:"},
    {"hwconfig_mem_module_manufacturer", "Manufacturer:", "Výrobce:"},
    {"hwconfig_mem_module_serial", "Serial Number:", "Sériové číslo:"},
    {"hwconfig_mem_module_bank", "Bank:", "Bank:"},
    {"hwconfig_mem_module_locator", "Slot:", "Slot:"},
    {"hwconfig_mem_error", "Error reading memory info: %v",
     "Chyba načítání informací o paměti: %v"},
    {"hwconfig_enabled", "Enabled", "Zapnuto"},
    {"hwconfig_disabled", "Disabled", "Vypnuto"},
    {"hwconfig_yes", "Yes", "Ano"},
    {"hwconfig_no", "No", "Ne"},
    {"hwconfig_storage_title", "Storage", "Úložiště"},
    {"hwconfig_storage_error", "Error reading storage info: %v", "Chyba načítání úložiště: %v"},
    {"hwconfig_storage_no_disks", "No disks found.", "Žádné disky nenalezeny."},
    {"hwconfig_disk_title", "Disk %d — %s (%s)", "Disk %d — %s (%s)"},
    {"hwconfig_disk_number", "Disk (Manager):", "Disk (Správce disků):"},
    {"hwconfig_disk_disk_type", "Type (Basic/Dynamic):", "Typ (Basic/Dynamic):"},
    {"hwconfig_disk_status", "Status:", "Stav:"},
    {"hwconfig_disk_partition_style", "Partition style:", "Typ oddílů:"},
    {"hwconfig_disk_type", "Media (SSD/HDD):", "Úložiště (SSD/HDD):"},
    {"hwconfig_disk_serial", "Serial number:", "Sériové číslo:"},
    {"hwconfig_disk_manufacturer", "Manufacturer:", "Výrobce:"},
    {"hwconfig_disk_model", "Model:", "Model:"},
    {"hwconfig_disk_capacity", "Capacity:", "Kapacita:"},
    {"hwconfig_disk_interface", "Interface:", "Rozhraní:"},
    {"hwconfig_disk_port", "Interface port:", "Port rozhraní:"},
    {"hwconfig_disk_volumes", "Volumes", "Svazky"},
    {"hwconfig_smart_title", "S.M.A.R.T.", "S.M.A.R.T."},
    {"hwconfig_smart_failure_prediction", "Failure prediction:", "Predikce selhání:"},
    {"hwconfig_smart_ok_green", "OK (Green)", "V pořádku (zelená)"},
    {"hwconfig_smart_predicted_failure_red", "Predicted failure (Red)",
     "Očekáváno selhání (červená)"},
    {"hwconfig_smart_not_available", "Not available", "Není k dispozici"},
    {"hwconfig_smart_reason", "Reason:", "Důvod:"},
    {"hwconfig_smart_self_test", "Self-test status:", "Stav self-testu:"},
    {"hwconfig_smart_capability", "SMART capability:", "Podpora SMART:"},
    {"hwconfig_net_title", "Network Adapters", "Síťové adaptéry"},
    {"netconfig_button", "Show Configuration", "Zobrazit konfiguraci"},
    {"netconfig_title", "Network Configuration", "Konfigurace sítě"},
    {"netconfig_loading", "Loading adapter information…", "Načítám informace o adaptérech…"},
    {"netconfig_error", "Error loading adapters: %v", "Chyba načítání adaptérů: %v"},
    {"netconfig_no_adapters", "No network adapters found.",
     "Nebyly nalezeny žádné síťové adaptéry."},
    {"netconfig_mac", "MAC Address:", "MAC adresa:"},
    {"netconfig_status", "Status:", "Stav:"},
    {"netconfig_type", "Type:", "Typ:"},
    {"netconfig_speed", "Speed:", "Rychlost:"},
    {"netconfig_mtu", "MTU:", "MTU:"},
    {"netconfig_dhcp_enabled", "DHCP Enabled:", "DHCP povoleno:"},
    {"netconfig_dhcp_server", "DHCP Server:", "DHCP server:"},
    {"netconfig_ipv4_title", "IPv4 Addresses", "IPv4 adresy"},
    {"netconfig_ipv6_title", "IPv6 Addresses", "IPv6 adresy"},
    {"netconfig_ip_addr", "Address:", "Adresa:"},
    {"netconfig_subnet_mask", "Subnet Mask:", "Maska podsítě:"},
    {"netconfig_prefix_len", "Prefix Length:", "Délka prefixu:"},
    {"netconfig_origin", "Origin:", "Původ:"},
    {"netconfig_gateways", "Default Gateways:", "Výchozí brány:"},
    {"netconfig_dns_servers", "DNS Servers:", "DNS servery:"},
    {"netconfig_dns_suffix", "DNS Suffix:", "DNS přípona:"},
    {"netconfig_wins_servers", "WINS Servers:", "WINS servery:"},
    {"netconfig_yes", "Yes", "Ano"},
    {"netconfig_no", "No", "Ne"},
    {"netconfig_none", "—", "—"},
    {"netconfig_refresh", "Refresh", "Obnovit"},
    {"status_ok", "OK", "OK"},
    {"status_fail", "FAIL", "CHYBA"},
    {"status_good", "Good", "v pořádku"},
    {"status_fair", "Fair", "zvýšená odezva"},
    {"status_poor", "Poor", "špatné"},
    {"device_os_key", "Operating system:", "Operační systém:"},
    {"copy_tooltip", "Copy", "Kopírovat"},
    {"hwconfig_mem_modules_unavailable",
     "Module and slot details need the SMBIOS tables, which this system does not let the "
     "program read (not run as root, or a virtual machine without them).",
     "Podrobnosti o modulech a slotech vyžadují tabulky SMBIOS, které program v tomto "
     "systému nemůže číst (není spuštěn jako root, nebo je virtuální počítač nemá)."},
    // The support card's notices: a configuration not loaded, or values replaced.
    {"support_config_not_loaded",
     "The configuration file could not be read; the built-in settings are used.",
     "Konfigurační soubor se nepodařilo načíst; používá se výchozí nastavení."},
    {"support_config_values_replaced",
     "Some configuration values are not allowed and were replaced; the log names them.",
     "Některé hodnoty konfigurace nejsou povolené a byly nahrazeny; protokol je uvádí."},
    // The notice after a ticket e-mail that no mail program took.
    {"ticket_not_opened", "No mail program could be opened for the ticket e-mail (%s).",
     "Pro e-mail s tiketem se nepodařilo otevřít poštovní program (%s)."},
    {"ticket_too_long",
     "The diagnostic report is too long to hand to the mail program (%d characters, at most "
     "%d).",
     "Diagnostická zpráva je příliš dlouhá na předání poštovnímu programu (%d znaků, nejvýše "
     "%d)."},
    {"ticket_on_clipboard",
     "The report is on the clipboard: paste it into an e-mail to the support address below, "
     "or save it to a file.",
     "Zpráva je ve schránce: vložte ji do e-mailu na adresu podpory níže, nebo ji uložte do "
     "souboru."},
    {"ticket_address_key", "Support address:", "Adresa podpory:"},
    {"ticket_save_report", "Save report…", "Uložit zprávu…"},
    {"ticket_save_title", "Save the diagnostic report", "Uložit diagnostickou zprávu"},
    {"ticket_saved", "Report saved to %s", "Zpráva uložena do %s"},
    {"ticket_save_failed", "The report could not be saved: %v", "Zprávu se nepodařilo uložit: %v"},
    // What screen readers say for controls whose look carries no text: a copy button,
    // the level of a status glyph, a ping row's indicator.
    {"a11y_copy_named", "Copy %s", "Kopírovat %s"},
    {"a11y_copy_description", "Puts the value on the clipboard", "Vloží hodnotu do schránky"},
    {"a11y_level_unknown", "waiting", "čeká se"},
    {"a11y_level_green", "good", "v pořádku"},
    {"a11y_level_yellow", "fair", "zvýšená odezva"},
    {"a11y_level_red", "poor", "problém"},
    {"a11y_status_level", "Status: %s", "Stav: %s"},
    {"a11y_indicator", "%s: %s, %s", "%s: %s, %s"},
    // The ping rows' history of the last ten minutes: each row's summary and the scale its
    // sparklines share.
    {"diag_history_summary", "last 10 min: answered %d of %d, min / avg / max %d / %d / %d ms",
     "posledních 10 min: odpovědí %d z %d, min / prům. / max %d / %d / %d ms"},
    {"diag_history_none_answered", "last 10 min: answered 0 of %d",
     "posledních 10 min: odpovědí 0 z %d"},
    {"diag_history_empty", "last 10 min: no pings yet", "posledních 10 min: zatím bez měření"},
    {"diag_history_scale", "scale 0–%d ms", "měřítko 0–%d ms"},
};

// Both maps are filled from the same rows and so hold the same keys. They own copies of the texts,
// and their std::less<> comparator lets find take a string_view without building a std::string for
// each lookup. A third language needs a map here, a column in the table, and a branch in
// buildTranslations, languageMap, normalizeLang and languageCode.
struct Translations {
    TextMap en;
    TextMap cs;
};

Translations buildTranslations() {
    Translations t;
    // emplace keeps the first row of a key and ignores later ones. A second "copy_tooltip" row at
    // the end of the table would leave tr answering "Copy", though catalogEntries would still list
    // both rows.
    for (const CatalogEntry& e : kCatalog) {
        t.en.emplace(e.key, e.en);
        // The Czech text must use its verbs in the order of the English one, since fillFormat
        // hands out arguments by position. In "diag_history_summary" both take answered, total,
        // minimum, average and maximum; with two of them swapped, the numbers would land under the
        // wrong words without any error.
        t.cs.emplace(e.key, e.cs);
    }
    return t;
}

// Built once on first use (thread-safe initialisation) and only read afterwards.
const Translations& translations() {
    // A local static may be used from another file's initialiser, before the variables of this
    // file are set up: the first call builds the maps, and the table they are built from is
    // constexpr and already there. The maps stay in place until the program exits, so the pointers
    // languageMap gives out and the references tr holds remain valid while it runs.
    static const Translations t = buildTranslations();
    return t;
}

// Finds the map for an exact, case-sensitive code, or null for one it does not know. "cs-CZ" and
// "CS" both give null here, even though normalizeLang accepts the first of them.
const TextMap* languageMap(std::string_view lang) {
    if (lang == "en") {
        return &translations().en;
    }
    if (lang == "cs") {
        return &translations().cs;
    }
    // Null is no error to tr, which then goes on to the English map.
    return nullptr;
}

// Touches the catalog while the program initialises, so that the first screen does
// not pay for building it.
[[maybe_unused]] const bool kCatalogBuilt = (translations(), true);

}  // namespace

// Maps a language code to one of the two languages the catalog has. Four spellings mean Czech,
// among them the country code "cz"; whatever else comes in, also an empty text, "CS" or "cs-cz",
// means English. The comparison is case-sensitive, and a new spelling has to be added to the list
// as it is written.
language normalizeLang(std::string_view code) {
    if (code == "cs" || code == "cz" || code == "cs-CZ" || code == "cs_CZ") {
        return language::cs;
    }
    return language::en;
}

// Gives the code that tr and languageMap understand, so a setting of "cs_CZ" becomes language::cs
// and then "cs". The view points at a string literal and never dangles. A value other than
// language::cs gives "en", so a language added to the enum would silently show English until it
// gets its own branch.
std::string_view languageCode(language lang) {
    return lang == language::cs ? "cs" : "en";
}

// Looks a text up in the language asked for, then in English, and never reports a failure. With
// "status_fail", the code "cs" gives "CHYBA", while "de" has no map and gives the English "FAIL".
// The result is a copy that the caller owns, with its verbs still in it.
std::string tr(std::string_view lang, std::string_view key) {
    if (const TextMap* m = languageMap(lang)) {
        // A key that is found ends the search even when its text is empty; an empty Czech text is
        // returned as it is and not replaced by the English one.
        if (auto it = m->find(key); it != m->end()) {
            return it->second;
        }
    }
    // Because the maps share their keys, a key missing from the Czech map is missing here too.
    // This second search therefore finds a text only when the language code was unknown.
    const TextMap& en = translations().en;
    if (auto it = en.find(key); it != en.end()) {
        return it->second;
    }
    // An unknown key comes back as its own text, so a mistyped key appears on the screen in place
    // of the caption and can be traced from there. A caller that has to know whether a key exists
    // must search catalogEntries instead.
    return std::string(key);
}

// Gives the rows in table order, which the sorted maps do not keep. The span looks straight at the
// constant table, so nothing is copied, it stays valid for the whole run, and its length follows
// the table when rows are added. It does not touch the maps.
std::span<const CatalogEntry> catalogEntries() {
    return kCatalog;
}

}  // namespace kv::catalog
