<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>WardelLauncher</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform><numerusform>and %n more</numerusform></translation>
    </message>
    <message>
        <source>%1 could not be started.</source>
        <translation>%1 could not be started.</translation>
    </message>
    <message>
        <source>%1 cannot start because the list of its installed files (%2) is missing.</source>
        <translation>%1 cannot start because the list of its installed files (%2) is missing.</translation>
    </message>
    <message>
        <source>Please reinstall %1.</source>
        <translation>Please reinstall %1.</translation>
    </message>
    <message>
        <source>%1 cannot start because the list of its installed files is damaged.</source>
        <translation>%1 cannot start because the list of its installed files is damaged.</translation>
    </message>
    <message>
        <source>%1 cannot start because its installation is damaged.</source>
        <translation>%1 cannot start because its installation is damaged.</translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation>Changed: %1</translation>
    </message>
    <message>
        <source>Missing: %1</source>
        <translation>Missing: %1</translation>
    </message>
    <message>
        <source>Not part of the installation: %1</source>
        <translation>Not part of the installation: %1</translation>
    </message>
</context>
</TS>
