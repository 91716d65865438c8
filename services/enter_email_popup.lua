-- The e-mail sign-up pop-up, filled with the sign-up entry's and its layout's values before it
-- runs.

_promo_HeadlineFont = { '<headline.font>', Unit(<headline.size>), <headline.color> }
_promo_SublineFont = { '<subline.font>', Unit(<subline.size>), <subline.color> }
_promo_ButtonFont = { '<button.font>', Unit(<button.size>), <button.color> }
_promo_ButtonStyle = { doNotScale = true, font = _promo_ButtonFont,
  flags = kHAlignCenter + kVAlignCenter, type = kPush, scale = 1.0 }
_promo_Button = _promo_ButtonMaker(function(key)
  return '#' .. GetEnterEmailString('<ad_id>', key)
end)

function GetStartEditEmailText()
  return '<email.textfield>'
end

local deleteselected = true
-- The pop-up's own functions exist once its EnterEmail window is made.
local function Focus(name) EnterEmailSetFocus(name) end
local function OkBox(message) return EnterEmailPPNOK(message) end
local function Close() PopModal('enteremail') end

MakeDialog{
  name = 'enteremail',
  x = Unit(<size.x>), y = Unit(<size.y>), w = Unit(<size.w>), h = Unit(<size.h>),
  Bitmap{
    name = 'bkgnd', image = '<bkgnd>', scale = 1.0, x = Unit(<bkgnd.x>), y = Unit(<bkgnd.y>),
    EnterEmail{
      w = kMax, h = kMax,
      _promo_Text('headline', _promo_HeadlineFont, GetEnterEmailString('<ad_id>', 'headline'),
        Unit(<headline.x>), Unit(<headline.y>), Unit(<headline.w>), Unit(<headline.h>)),
      _promo_Text('subline', _promo_SublineFont, GetEnterEmailString('<ad_id>', 'subline'),
        Unit(<subline.x>), Unit(<subline.y>), Unit(<subline.w>), Unit(<subline.h>)),
      _promo_EmailField{
        background = '<emailtextfield.background>',
        x = Unit(<emailtextfield.x>), y = Unit(<emailtextfield.y>),
        label = GetEnterEmailString('<ad_id>', 'email.textfield'), clearinitial = deleteselected,
        font = { '<emailtextfield.font>', Unit(<emailtextfield.size>), <emailtextfield.color> },
        h = Unit(60), buttonw = Unit(460), buttonh = Unit(50), focus = Focus,
      },
-- {closebox.begin}
      _promo_CloseButton(Unit(<closebox.x>), Unit(<closebox.y>), 'closebox.label',
        '<closebox.up>', '<closebox.down>', Close),
-- {closebox.end}
-- {close.begin}
      _promo_CloseButton(Unit(<close.x>), Unit(<close.y>), 'close.label', '<close.up>',
        '<close.down>', Close),
-- {close.end}
      _promo_Button{
        name = 'enterok', default = true, x = Unit(<submit.x>), y = Unit(<submit.y>),
        label = 'email.submit.label', graphics = { '<email.submit.up>', '<email.submit.down>' },
        command = _promo_EmailCommand(Focus, OkBox, function(address)
          ServerSubscribeEmail{ email = address }
          Close()
        end),
      },
    },
  },
}
EnterEmailSetFocus('emailedit')
