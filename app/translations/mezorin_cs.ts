<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="cs_CZ">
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
</TS>
