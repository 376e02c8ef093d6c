<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>Messages</name>
    <message>
        <source>Пакет повреждён. Установка невозможна</source>
        <translation>The package is damaged. It cannot be installed</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Пакет не несёт контрольной суммы: его содержимое не может быть проверено. Установка продолжится без проверки</source>
        <translation>The package carries no checksum: its contents cannot be verified. The installation goes on unverified</translation>
    </message>
    <message>
        <source>Предупреждение</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Недостаточно места на диске для папки %1: нужно %2 МБ, свободно %3 МБ</source>
        <translation>Not enough disk space for the folder %1: %2 MB needed, %3 MB free</translation>
    </message>
    <message>
        <source>Вы действительно хотите прервать установку?</source>
        <translation>Do you really want to stop the installation?</translation>
    </message>
    <message>
        <source>Подтвердите</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Добавление/удаление компонентов прошло успешно!</source>
        <translation>The components were added and removed successfully!</translation>
    </message>
    <message>
        <source>Примите поздравления</source>
        <translation>Congratulations</translation>
    </message>
    <message>
        <source>Вы действительно хотите удалить программу с компьютера?</source>
        <translation>Do you really want to remove the program from this computer?</translation>
    </message>
    <message>
        <source>Удалить?</source>
        <translation>Remove?</translation>
    </message>
    <message>
        <source>Удаление программы прошло успешно.</source>
        <translation>The program was removed successfully.</translation>
    </message>
    <message>
        <source>Информация</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Установка успешно завершена!</source>
        <translation>The installation has completed successfully!</translation>
    </message>
    <message>
        <source>Примите... поздравления...</source>
        <translation>Congratulations...</translation>
    </message>
</context>
<context>
    <name>Summary</name>
    <message>
        <source>Папка установки: </source>
        <translation>Install folder: </translation>
    </message>
    <message>
        <source>Папка ярлыков: </source>
        <translation>Shortcut folder: </translation>
    </message>
    <message>
        <source>Устанавливаемые компоненты:</source>
        <translation>Components to install:</translation>
    </message>
    <message>
        <source>Тип установки: обычная</source>
        <translation>Setup type: normal</translation>
    </message>
    <message>
        <source>Тип установки: минимальная</source>
        <translation>Setup type: minimal</translation>
    </message>
    <message>
        <source>Тип установки: настроенная</source>
        <translation>Setup type: custom</translation>
    </message>
</context>
<context>
    <name>TSfxForm</name>
    <message>
        <source>&lt; Назад</source>
        <translation>&lt; Back</translation>
    </message>
    <message>
        <source>Далее &gt;</source>
        <translation>Next &gt;</translation>
    </message>
    <message>
        <source>Вас приветствует Qor Installer!</source>
        <translation>Welcome to Qor Installer!</translation>
    </message>
    <message>
        <source>Я согласен с лицензионным соглашением</source>
        <translation>I accept the licence agreement</translation>
    </message>
    <message>
        <source>Обычная установка - самая &quot;незаметная&quot; для пользователя</source>
        <translation>Normal installation - the least &quot;noticeable&quot; for the user</translation>
    </message>
    <message>
        <source>Минимальная установка - установка лишь необходимых компонентов</source>
        <translation>Minimal installation - only the components that are needed</translation>
    </message>
    <message>
        <source>Выборочная установка - расчёт на опытных пользователей</source>
        <translation>Custom installation - for experienced users</translation>
    </message>
    <message>
        <source>Список компонентов для установки:</source>
        <translation>Components to install:</translation>
    </message>
    <message>
        <source>Установочная директория:</source>
        <translation>Install folder:</translation>
    </message>
    <message>
        <source>выбрать...</source>
        <translation>browse...</translation>
    </message>
    <message>
        <source>Что вы хотите сделать сейчас:</source>
        <translation>What do you want to do now:</translation>
    </message>
    <message>
        <source>Добавить или удалить компоненты</source>
        <translation>Add or remove components</translation>
    </message>
    <message>
        <source>Установить заново</source>
        <translation>Install again</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удаление компонентов приложения...</source>
        <translation>Removing the application&apos;s components...</translation>
    </message>
    <message>
        <source>Директория для ярлыков:</source>
        <translation>Shortcut folder:</translation>
    </message>
    <message>
        <source>Выбор директории</source>
        <translation>Choose a folder</translation>
    </message>
</context>
<context>
    <name>TSplashForm</name>
    <message>
        <source>Распаковка...</source>
        <translation>Unpacking...</translation>
    </message>
</context>
</TS>
