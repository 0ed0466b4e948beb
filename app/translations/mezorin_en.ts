<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
<context>
    <name>Mezorin</name>
    <message>
        <source>Exportovat…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Na dokončení příkazu nestačí paměť.</source>
        <translation>Not enough memory to finish the command.</translation>
    </message>
    <message>
        <source>Příkaz selhal z neznámého důvodu.</source>
        <translation>The command failed for an unknown reason.</translation>
    </message>
    <message>
        <source>Otsu (%1)</source>
        <translation>Otsu (%1)</translation>
    </message>
    <message>
        <source>Světlé tahy na tmavém podkladu (tahy jsou pixely světlejší než práh)</source>
        <translation>Light strokes on a dark background (strokes are pixels lighter than the threshold)</translation>
    </message>
    <message>
        <source>Práh jasu (tahy jsou pixely tmavší než práh):</source>
        <translation>Brightness threshold (strokes are pixels darker than the threshold):</translation>
    </message>
    <message>
        <source>cs_CZ</source>
        <comment>the locale of this language</comment>
        <translation>en_US</translation>
    </message>
    <message>
        <source>Tahy: %1 % obrázku</source>
        <translation>Strokes: %1 % of the picture</translation>
    </message>
    <message>
        <source>Naposledy otevřené</source>
        <translation>Recent files</translation>
    </message>
    <message>
        <source>Vymazat seznam</source>
        <translation>Clear the list</translation>
    </message>
    <message>
        <source>Obrázky</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Všechny soubory</source>
        <translation>All files</translation>
    </message>
</context>
</TS>
