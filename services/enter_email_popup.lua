-- The e-mail sign-up pop-up, filled with the sign-up entry's and its layout's values before it
-- runs.

_promo_HeadlineFont = { '<headline.font>', Unit(<headline.size>), <headline.color> }
_promo_SublineFont = { '<subline.font>', Unit(<subline.size>), <subline.color> }
_promo_ButtonFont = { '<button.font>', Unit(<button.size>), <button.color> }
_promo_ButtonStyle = {
  doNotScale = true,
  font = _promo_ButtonFont,
  flags = kHAlignCenter + kVAlignCenter,
  type = kPush,
  scale = 1.0,
}

function GetStartEditEmailText()
  return '<email.textfield>'
end

local deleteselected = true

-- A button from the table; its label key, when it has one, gives it a caption filling it.
function _promo_Button(button)
  local key = button.label
  button.label = nil
  button.doNotScale = true
  button.typename = 'Button'
  if key then
    button[#button + 1] = SelectLayer(kAllLayers)
    button[#button + 1] = FitToChildren()
    button[#button + 1] = AppendStyle(_promo_ButtonStyle)
    button[#button + 1] = Text{ name = 'label', x = 0, y = 0, w = kMax, h = kMax,
      label = '#' .. GetEnterEmailString('<ad_id>', key) }
    button[#button + 1] = PopStyle()
  end
  return function() DoWindow(button) end
end

-- Shows the OK box of the message, then gives the focus back to the address field.
local function Refuse(message)
  EnterEmailSetFocus('')
  DoModalString(EnterEmailPPNOK(message), 'popupok')
  EnterEmailSetFocus('emailedit')
end

MakeDialog{
  name = 'enteremail',
  x = Unit(<size.x>), y = Unit(<size.y>), w = Unit(<size.w>), h = Unit(<size.h>),
  Bitmap{
    name = 'bkgnd', image = '<bkgnd>', scale = 1.0, x = Unit(<bkgnd.x>), y = Unit(<bkgnd.y>),
    EnterEmail{
      w = kMax, h = kMax,
      Text{
        name = 'headline', font = _promo_HeadlineFont, doNotScale = true,
        label = '#' .. GetEnterEmailString('<ad_id>', 'headline'),
        flags = kHAlignCenter + kVAlignTop,
        x = Unit(<headline.x>), y = Unit(<headline.y>),
        w = Unit(<headline.w>), h = Unit(<headline.h>),
      },
      Text{
        name = 'subline', font = _promo_SublineFont, doNotScale = true,
        label = '#' .. GetEnterEmailString('<ad_id>', 'subline'),
        flags = kHAlignCenter + kVAlignTop,
        x = Unit(<subline.x>), y = Unit(<subline.y>),
        w = Unit(<subline.w>), h = Unit(<subline.h>),
      },
      Bitmap{
        name = 'nameeditbox', image = '<emailtextfield.background>',
        x = Unit(<emailtextfield.x>), y = Unit(<emailtextfield.y>),
        TextEdit{
          name = 'emailedit', doNotScale = true,
          label = GetEnterEmailString('<ad_id>', 'email.textfield'),
          clearinitial = deleteselected,
          font = { '<emailtextfield.font>', Unit(<emailtextfield.size>), <emailtextfield.color> },
          x = 6, y = 8, w = kMax - 10, h = Unit(60),
          flags = kVAlignCenter + kHAlignCenter, length = 120, autoshrink = true,
          ignore = '()\\"\'[],;:',
        },
      },
      Button{
        name = 'textfieldbutton', label = '# ',
        x = Unit(<emailtextfield.x>), y = Unit(<emailtextfield.y>), w = Unit(460), h = Unit(50),
        command = function() EnterEmailSetFocus('emailedit') end,
      },
-- {closebox.begin}
      _promo_Button{
        name = 'close', x = Unit(<closebox.x>), y = Unit(<closebox.y>),
        label = 'closebox.label', graphics = { '<closebox.up>', '<closebox.down>' },
        command = function() PopModal('enteremail') end,
      },
-- {closebox.end}
-- {close.begin}
      _promo_Button{
        name = 'close', x = Unit(<close.x>), y = Unit(<close.y>),
        label = 'close.label', graphics = { '<close.up>', '<close.down>' },
        command = function() PopModal('enteremail') end,
      },
-- {close.end}
      _promo_Button{
        name = 'enterok', default = true, x = Unit(<submit.x>), y = Unit(<submit.y>),
        label = 'email.submit.label', graphics = { '<email.submit.up>', '<email.submit.down>' },
        command = function()
          local address = GetLabel('emailedit')
          if address == '' then
            Refuse('emptyemail')
          elseif not ServerIsValidEmail(address) then
            Refuse('invalidemail')
          else
            EnterEmailSetFocus('')
            ServerSubscribeEmail{ email = address }
            PopModal('enteremail')
          end
        end,
      },
    },
  },
}
EnterEmailSetFocus('emailedit')
