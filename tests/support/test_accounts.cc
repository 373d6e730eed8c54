#include "test_accounts.h"

namespace veldrano::test_support {

uint32_t TestAccounts::Create(const AccountSpec& wanted) {
  const std::string account = admin_->Quote(wanted.user) + "@" + admin_->Quote(wanted.host);
  accounts_.push_back(account);
  if (const uint32_t error = admin_->Execute("CREATE USER " + account + " IDENTIFIED BY " +
                                             admin_->Quote(wanted.password) +
                                             (wanted.requireSsl ? " REQUIRE SSL" : ""))) {
    return error;
  }
  return admin_->Execute("GRANT " + wanted.privileges + " ON " + kTestDatabase + ".* TO " +
                         account);
}

void TestAccounts::DropAll() {
  for (const std::string& account : accounts_) {
    admin_->Execute("DROP USER IF EXISTS " + account);
  }
  accounts_.clear();
}

}  // namespace veldrano::test_support
