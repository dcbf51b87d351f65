/*
 * Loads the built plugin library as a host program would and compares what it offers with the
 * registry linked into the test. The loop builds each listed class once and notes its metaobject
 * name; the checks after it go through the registry.
 */
#include <gtest/gtest.h>

#include <QPluginLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <map>
#include <memory>
#include <set>

#include "runner/forms/form_class.h"

namespace portiva {
namespace {

TEST(DesignerPlugin, ListsEveryRegisteredClassAndBuildsItWithoutARunner) {
    QPluginLoader loader(QStringLiteral(BUILD_BIN_DIR "/../plugins/designer/libportivaforms.so"));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(loader.instance());
    ASSERT_NE(collection, nullptr);
    std::set<std::string> listed;
    std::map<std::string, std::string> classOf;
    QWidget parent;
    for (QDesignerCustomWidgetInterface* w : collection->customWidgets()) {
        const std::string name = w->name().toStdString();
        listed.insert(name);
        EXPECT_FALSE(w->group().isEmpty());
        EXPECT_TRUE(w->domXml().contains("class=\"" + w->name() + "\"")) << name;
        // The widget has both a parent and a `unique_ptr`. Deleting it first takes it out of the
        // parent's child list, so it is not deleted twice.
        std::unique_ptr<QWidget> built(w->createWidget(&parent));
        ASSERT_NE(built, nullptr) << name;
        EXPECT_NE(findFormClass(name), nullptr) << name;
        classOf[name] = built->metaObject()->className();
    }
    // What Designer checks, and the name it saves the widget under.
    for (const FormClass& c : formClasses())
        EXPECT_EQ(classOf[qualifiedFormClassName(c)], qualifiedFormClassName(c));
    std::set<std::string> registered;
    for (const FormClass& c : formClasses())
        registered.insert(qualifiedFormClassName(c));
    // Equality works both ways: a class missing from the plugin fails, and so does one the
    // registry does not know.
    EXPECT_EQ(listed, registered);
    EXPECT_TRUE(listed.contains("portiva::ingrid"));
    EXPECT_TRUE(listed.contains("portiva::grid20"));
}

}  // namespace
}  // namespace portiva
