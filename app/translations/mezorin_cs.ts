<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="cs_CZ">
<context>
    <name>HeightsDialog</name>
    <message>
        <source>Výška první vrstevnice:</source>
        <translation>Výška první vrstevnice:</translation>
    </message>
    <message>
        <source>Interval:</source>
        <translation>Interval:</translation>
    </message>
</context>
<context>
    <name>Mezorin</name>
    <message>
        <source>Exportovat…</source>
        <translation>Exportovat…</translation>
    </message>
    <message>
        <source>Na dokončení příkazu nestačí paměť.</source>
        <translation>Na dokončení příkazu nestačí paměť.</translation>
    </message>
    <message>
        <source>Příkaz selhal z neznámého důvodu.</source>
        <translation>Příkaz selhal z neznámého důvodu.</translation>
    </message>
    <message>
        <source>Otsu (%1)</source>
        <translation>Otsu (%1)</translation>
    </message>
    <message>
        <source>Světlé tahy na tmavém podkladu (tahy jsou pixely světlejší než práh)</source>
        <translation>Světlé tahy na tmavém podkladu (tahy jsou pixely světlejší než práh)</translation>
    </message>
    <message>
        <source>Práh jasu (tahy jsou pixely tmavší než práh):</source>
        <translation>Práh jasu (tahy jsou pixely tmavší než práh):</translation>
    </message>
    <message>
        <source>cs_CZ</source>
        <comment>the locale of this language</comment>
        <translation>cs_CZ</translation>
    </message>
    <message>
        <source>Tahy: %1 % obrázku</source>
        <translation>Tahy: %1 % obrázku</translation>
    </message>
    <message>
        <source>Naposledy otevřené</source>
        <translation>Naposledy otevřené</translation>
    </message>
    <message>
        <source>Vymazat seznam</source>
        <translation>Vymazat seznam</translation>
    </message>
    <message>
        <source>Obrázky</source>
        <translation>Obrázky</translation>
    </message>
    <message>
        <source>Všechny soubory</source>
        <translation>Všechny soubory</translation>
    </message>
</context>
<context>
    <name>mz::Review</name>
    <message>
        <source>Zobrazit</source>
        <translation>Zobrazit</translation>
    </message>
    <message>
        <source>Přiblížit</source>
        <translation>Přiblížit</translation>
    </message>
    <message>
        <source>Oddálit</source>
        <translation>Oddálit</translation>
    </message>
    <message>
        <source>Celý rastr</source>
        <translation>Celý rastr</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>Další chyba</source>
        <translation>Další chyba</translation>
    </message>
    <message>
        <source>Předchozí chyba</source>
        <translation>Předchozí chyba</translation>
    </message>
    <message>
        <source>Úpravy</source>
        <translation>Úpravy</translation>
    </message>
    <message>
        <source>Zpět</source>
        <translation>Zpět</translation>
    </message>
    <message>
        <source>Znovu</source>
        <translation>Znovu</translation>
    </message>
    <message>
        <source>Zrušit spojení</source>
        <translation>Zrušit spojení</translation>
    </message>
    <message>
        <source>x %1, y %2</source>
        <translation>x %1, y %2</translation>
    </message>
    <message>
        <source>mapa %1, %2</source>
        <translation>mapa %1, %2</translation>
    </message>
    <message>
        <source>čára %1</source>
        <translation>čára %1</translation>
    </message>
    <message>
        <source>Chyba %1 z %2</source>
        <translation>Chyba %1 z %2</translation>
    </message>
    <message>
        <source>Vyberte druhý konec</source>
        <translation>Vyberte druhý konec</translation>
    </message>
    <message>
        <source>Spojení %1–%2 vybráno</source>
        <translation>Spojení %1–%2 vybráno</translation>
    </message>
    <message>
        <source>čar %1, chyb %2</source>
        <translation>čar %1, chyb %2</translation>
    </message>
    <message>
        <source>čar %1</source>
        <translation>čar %1</translation>
    </message>
    <message>
        <source>Výškový profil</source>
        <translation>Výškový profil</translation>
    </message>
    <message>
        <source>výška %1</source>
        <translation>výška %1</translation>
    </message>
    <message>
        <source>Klikněte na konec profilu</source>
        <translation>Klikněte na konec profilu</translation>
    </message>
</context>
</TS>
