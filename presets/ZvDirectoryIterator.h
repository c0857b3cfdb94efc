#pragma once

#include <filesystem>
#include <memory>
#include <string>

// Lists one folder, not recursively, files and folders (hidden ones included). Message thread.
class ZvDirectoryIterator
{
public:
    virtual ~ZvDirectoryIterator() = default;
    // Drops any previous listing and lists the folder; a folder that cannot be read lists nothing.
    virtual void open(const std::string& path) = 0;
    // Moves to the next entry; false at the end.
    virtual bool next() = 0;
    // The current entry's last path component and whether it is a folder (links followed).
    virtual void getCurrent(std::string& name, bool& isDirectory) = 0;
};

// The system's iterator over the file system.
class PortableDirectoryIterator final : public ZvDirectoryIterator
{
public:
    void open(const std::string& path) override;
    bool next() override;
    void getCurrent(std::string& name, bool& isDirectory) override;

    static std::unique_ptr<ZvDirectoryIterator> create() { return std::make_unique<PortableDirectoryIterator>(); }

private:
    std::filesystem::directory_iterator iterator;
    std::filesystem::directory_iterator end;
    bool started = false;
    std::string currentName;
    bool currentIsDirectory = false;
};
